// What the client puts on the wire and reads from it, against the fixed vectors in tests/vectors/:
// a request document of every kind of request and the server's answer to it, the login exchange,
// a large-file head and message frames both ways. The server's tests check the same vectors from
// its side.

#include "client/Client_Fixture.h"

#include "client/Login_Exchange.h"
#include "data/App_Schema.h"
#include "data/TqPrvTable.h"
#include "platform/Date_Time.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "support/Test_Bytes.h"
#include "support/Vector_File.h"

#include <cstring>

namespace {

// The time every file of the vectors carries.
constexpr double File_Time = 45000.5;

// Writes the content, then sets the file's write time in UTC; a failed ASSERT here returns only
// from this helper, so the test itself goes on.
void Put_File(const std::u16string& path, const std::string& content, double time)
{
    Write_File(Os_Path(path), content);
    ASSERT_TRUE(Set_File_Write_Time_UTC(path, time));
}

// The request stamp is the one value of a request document that differs from run to run: it is
// checked, then given the value 1 that the vector holds.
std::string With_Vector_Stamp(std::string document)
{
    // The stamp's element declares 8 stream bytes; the 8 bytes right after this head are the raw
    // memory of a double.
    const std::string head = "<Client_System_Time Stream_Bytes=\"8\">";
    const size_t at = document.find(head);
    EXPECT_NE(at, std::string::npos);
    if (at == std::string::npos)
        return document;
    const double stamp = TqDB_Client::Request_Stamp(), vector_stamp = 1;
    // The sent stamp must equal Request_Stamp before it is overwritten with 1.0, so the document
    // can match the vector byte for byte.
    EXPECT_EQ(std::memcmp(document.data() + at + head.size(), &stamp, 8), 0);
    std::memcpy(document.data() + at + head.size(), &vector_stamp, 8);
    return document;
}

class Wire_Vectors_Test : public Client_Test {
protected:
    Wire_Vectors_Test() { Connect_By_Assignment(*client); }

    // A query named App_UpdatesQry over the updates table, with four string fields each linked to
    // the field of the same name; GlobalInit runs only after all fields are added.
    static std::unique_ptr<TqPrvTable> Catalog_Query()
    {
        auto table = std::make_unique<TqPrvTable>();
        table->Set_Name(u"App_UpdatesQry");
        table->TableName = App_Updates_Table;
        for (const char16_t* name : {u"Application Name", u"Lastest Update", u"Size in MB", u"Category"})
            table->Fields.AddNew(name, u"", qe_String, false, 0, qe_Edit, false, false, false)->Link_To_Field = name;
        table->GlobalInit();
        return table;
    }
};

}  // namespace

TEST_F(Wire_Vectors_Test, ARequestOfEveryKindAndTheAnswerToIt)
{
    auto apps = Create_Table(App_Updates_Table);
    // Eight values fill columns 0 to 7 of row 0 in order; the fourth is left empty.
    const std::u16string app[] = {u"Vector App", u"2.5", u"4", u"", u"vector.exe", u"vector.sh --first",
                                  u"An application for the vectors", u"12.5"};
    for (int32_t c = 0; c < 8; ++c)
        apps->SetCell(c, 0, app[c]);
    auto shortcuts = Create_Table(App_Shortcuts_Table);
    shortcuts->Set_RowCount(2);
    shortcuts->SetField(u"Title", 0, u"First");
    shortcuts->SetField(u"Target FileName", 0, u"first.sh");
    shortcuts->SetField(u"Parameters", 0, u"-a");
    shortcuts->SetField(u"Title", 1, u"Second");
    shortcuts->SetField(u"Target FileName", 1, u"second.sh");
    auto catalog = Catalog_Query();
    auto loaded = Create_Table(App_Shortcuts_Table);
    auto signals = Create_Table(IP_Signals_Table);
    signals->SetCell(0, 0, u"Old Folder");
    auto files = Create_Table(Files_List_Table);
    const std::u16string notes = client->Get_DB_FN(u"Shared", u"notes.txt");
    // The local notes file holds old content that the server's answer replaces.
    Put_File(notes, "old notes\n", File_Time);

    ASSERT_TRUE(client->Reset());
    client->Save(apps.get(), {shortcuts.get()}, u"N");
    client->Query(catalog.get(), true, u"", u"N");
    // Two same-value conditions on Category and one on "Pw for Custom" with an empty value, closed
    // before the next request is queued.
    client->Where_SameVal(u"Category", Extended(4));
    client->Where_SameVal(u"Category", Extended(5));
    client->Where_SameVal(u"Pw for Custom", std::u16string());
    client->Close_Query();
    client->Load(loaded.get(), u"Vector App", u"N");
    client->Delete(signals.get(), u"N");
    client->Get_Online_Users_List(u"kvmControl_*");
    client->FilesList(files.get(), u"Shared", u"*.txt", false);
    client->LoadFile(u"Shared", u"notes.txt");
    const std::string answer = Vector_Bytes("response_document.xml");
    peer.On_Request(
        [answer](Peer_Link& link, const Peer_Request& request) { link.Send(Response_Frame(answer, request.Key)); });
    const bool executed = client->Execute();
    ASSERT_EQ(peer.Requests().size(), 1u);
    // The request is compared before the result is asserted, so a failed batch still reports how
    // its request differs from the vector.
    Expect_Vector("request_document.xml", With_Vector_Stamp(peer.Requests()[0].Document.Bytes));
    ASSERT_TRUE(executed);

    // What the answer carried, where it belongs.
    ASSERT_EQ(catalog->RowCount(), 1);
    EXPECT_EQ(catalog->GetField(u"Application Name", 0), u"Vector App");
    EXPECT_EQ(catalog->GetRField(u"Lastest Update", 0), 2.5L);
    EXPECT_EQ(catalog->GetRField(u"Size in MB", 0), 12.5L);
    ASSERT_EQ(loaded->RowCount(), 2);
    EXPECT_EQ(loaded->GetField(u"Application Name", 1), u"Vector App");
    EXPECT_EQ(loaded->GetField(u"Target FileName", 1), u"second.sh");
    EXPECT_EQ(client->Last_Online_Users_List.Text(), u"kvmControl_Alpha\r\nkvmControl_Beta");
    ASSERT_EQ(files->RowCount(), 2);
    EXPECT_EQ(files->GetField(u"File Name", 0), u"notes.txt");
    EXPECT_EQ(files->GetRField(u"File Size in Bytes", 0), 20);
    EXPECT_EQ(Read_File(Os_Path(notes)), "notes of the server\n");
    // The server gives the write time in UTC; the local file carries it converted to local time.
    EXPECT_NEAR(File_Info(notes).Write_Time, Local_From_UTC(45600.25), 1e-6);
    EXPECT_EQ(client->Last_Transaction.IP_Reflection, u"127.0.0.1");
}

TEST_F(Wire_Vectors_Test, TheLoginExchange)
{
    // The exchange is built from the vector folder, key and user name at time 45658.5 and must
    // match the vector byte for byte.
    Expect_Vector("login_exchange.bin", Build_Login_Exchange(Vector_Folder, Vector_Key, u"kvmControl_Alpha", 45658.5));
}

TEST_F(Wire_Vectors_Test, ALargeFileHead)
{
    // A download whose local copy is there: its size, time and checksum go with the request.
    Put_File(client->Get_DB_FN(u"Shared", u"big.bin"), "the local copy of big.bin", File_Time);
    // The peer accepts the large-file head with "OK#0".
    peer.On_Huge([](Peer_Link& link, const Peer_Huge&) { link.Send("OK#0"); });
    ASSERT_TRUE(client->Exposed_LoadHugeFile(u"Shared", u"big.bin"));
    ASSERT_EQ(peer.Huge_Frames().size(), 1u);
    Expect_Vector("large_file_head.bin", peer.Huge_Frames()[0].Raw);
}

TEST_F(Wire_Vectors_Test, MessageFramesBothWays)
{
    std::vector<std::string> received;
    // Each message is recorded as its type, a colon and the content of its stream.
    client->New_Message = [&received](uint8_t type, TqMemoryStream& source) {
        received.push_back(std::to_string(type) + ":" + Stream_Content(source));
    };
    peer.On_Message([](Peer_Link& link, const Peer_Message&) { link.Send(Vector_Bytes("message_to_client.bin")); });
    ASSERT_TRUE(Log_In());
    client->SendMessageAnsiText(u"kvmControl_Alpha", 110, "connect me");
    ASSERT_TRUE(peer.Wait_For([&] { return peer.Messages().size() == 1; }));
    Expect_Vector("message_from_client.bin", peer.Messages()[0].Raw);
    // The incoming message is delivered through the run loop, so the test spins the loop until the
    // handler has recorded it.
    ASSERT_TRUE(Run_Loop_Until([&] { return !received.empty(); }));
    EXPECT_EQ(received, std::vector<std::string>{"111:welcome back"});
}
