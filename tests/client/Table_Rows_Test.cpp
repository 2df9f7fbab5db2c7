// Tables on the wire: rows sent with Save and Append_Blindly, rows received for Load and Query into
// plain and private tables, and the monitor record written after an answer that did not fit.

#include "client/Client_Fixture.h"

#include "data/App_Schema.h"
#include "data/TqPrvTable.h"
#include "data/TqTable.h"
#include "net/TqMemoryStream.h"
#include "platform/Paths.h"
#include "platform/Unicode.h"

namespace {

// Uses Save_Rows_To_Stream, the form the tests expect inside Data elements. A failed save fails
// the test and returns whatever was written.
std::string Rows_Of(TqTable& table)
{
    TqMemoryStream stream;
    EXPECT_TRUE(table.Save_Rows_To_Stream(stream, true));
    return std::string(reinterpret_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

// The catalog's query table: a few columns of the published applications, linked by name.
std::unique_ptr<TqPrvTable> Updates_Query()
{
    // Three fields link to catalog columns of the same name. Checked has no link, so it is local
    // to the query and never filled by an answer.
    auto table = std::make_unique<TqPrvTable>();
    table->TableName = App_Updates_Table;
    for (const char16_t* name : {u"Application Name", u"Lastest Update", u"Category"}) {
        TQPrvField* field = table->Fields.Add();
        field->Set_Name(name);
        field->Link_To_Field = name;
    }
    TQPrvField* own = table->Fields.Add();
    own->Set_Name(u"Checked");
    table->GlobalInit();
    return table;
}

class Table_Rows_Test : public Client_Test {
protected:
    Table_Rows_Test()
    {
        Connect_By_Assignment(*client);
        client->Reset();
    }

    // Answers every request block with its Index and Command, adding Data with `rows` to block 0.
    void Answer_With_Rows(const std::string& rows, const std::u16string& source = u"")
    {
        // rows and source are captured by value because the handler runs when requests arrive,
        // after this method has returned.
        peer.On_Request([rows, source](Peer_Link& link, const Peer_Request& request) {
            const std::vector<std::u16string> commands = request.Commands();
            link.Send(Response_Frame(Build_Document([&](TqXML_Processor& w) {
                for (size_t i = 0; i < commands.size(); ++i) {
                    w.Open_Element("Request");
                    w.Add_Element("Index", Utf8_To_Wide(std::to_string(i)));
                    w.Add_Element("Command", commands[i]);
                    if (i == 0) {
                        w.Add_Text_Element("Data_Source", source);
                        w.Push_Buffer("Data", rows.data(), uint32_t(rows.size()));
                    }
                    w.Close_Element("");
                }
            }), request.Key));
        });
    }
};

TEST_F(Table_Rows_Test, A_Query_Fills_The_Linked_Columns_Of_A_Private_Table)
{
    // The server answers with the columns the query selected, in that order.
    auto selected = Updates_Query();
    const int rows = 3;
    selected->Set_RowCount(rows);
    for (int row = 0; row < rows; ++row) {
        selected->SetField(u"Application Name", row, u"App " + Utf8_To_Wide(std::to_string(row)));
        selected->SetRField(u"Lastest Update", row, 1.5 + row);
        selected->SetRField(u"Category", row, 2);
    }
    // The source text sent as Data_Source is expected back from DB_Source after the query.
    Answer_With_Rows(Rows_Of(*selected), u"primary store");

    auto query = Updates_Query();
    // Set so that the test can show a successful query clears it.
    query->Modified_By_User = true;
    client->Query(query.get(), true, u"", u"");
    client->Where_SameVal(u"Category", Extended(2));
    ASSERT_TRUE(client->Execute());

    Peer_Request request = peer.Requests().at(0);
    // Select lists the linked columns joined by CR LF in field order; Checked is not sent.
    EXPECT_EQ(request.Document.Texts("Select"),
              std::vector<std::u16string>{u"Application Name\r\nLastest Update\r\nCategory"});
    ASSERT_EQ(query->RowCount(), rows);
    EXPECT_EQ(query->GetField(u"Application Name", 2), u"App 2");
    // Row 1 was written as 1.5 + 1.
    EXPECT_EQ(query->GetRField(u"Lastest Update", 1), Extended(2.5));
    EXPECT_TRUE(query->GetField(u"Checked", 1).empty());
    EXPECT_EQ(query->DB_Source(), u"primary store");
    EXPECT_FALSE(query->Modified_By_User);
}

TEST_F(Table_Rows_Test, Rows_That_Do_Not_Fit_The_Table_Fail_The_Batch)
{
    auto query = Updates_Query();
    // 101 bytes of x cannot be read as rows of this table. The whole Execute fails with one
    // generic message.
    Answer_With_Rows(std::string(101, 'x'));
    client->Query(query.get(), true, u"", u"");
    EXPECT_FALSE(client->Execute());
    EXPECT_EQ(Errors(), std::vector<std::u16string>{u"DB ERROR: Processing Response"});
}

TEST_F(Table_Rows_Test, Save_Sends_The_Row_Stream_And_Sub_Records_Carry_The_Key)
{
    std::unique_ptr<TqTable> numbers = Create_Table(Numbers_Table);
    // Key 17 is copied into the sub table's Item Key as text (checked below) before the rows are
    // sent.
    numbers->SetRField(u"Number Key", 0, 17);
    numbers->SetField(u"Label", 0, u"seventeen");
    std::unique_ptr<TqTable> items = Create_Table(Items_Table);
    items->SetField(u"Item Name", 0, u"belongs to 17");
    // Taken before Save, so the primary bytes sent must match the rows as they were.
    const std::string number_rows = Rows_Of(*numbers);
    client->Save(numbers.get(), {items.get()}, u"N");
    ASSERT_TRUE(client->Execute());

    Peer_Request request = peer.Requests().at(0);
    EXPECT_EQ(request.Commands(), (std::vector<std::u16string>{u"Save", u"Save"}));
    EXPECT_EQ(request.Document.Texts("onTable"), (std::vector<std::u16string>{u"Test Numbers", u"Test Items"}));
    std::vector<const Peer_Element*> data = request.Document.Find("Data");
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data[0]->Bytes, number_rows);
    EXPECT_EQ(items->GetField(u"Item Key", 0), u"17");
    // Items rows are serialized after Execute, so they include the key Save wrote into them.
    EXPECT_EQ(data[1]->Bytes, Rows_Of(*items));
}

TEST_F(Table_Rows_Test, A_Private_Table_Updates_Only_Its_Selected_Fields)
{
    auto query = Updates_Query();
    query->SetField(u"Application Name", 0, u"Editor");
    query->SetRField(u"Lastest Update", 0, 3);
    client->Save(query.get(), u"N");
    ASSERT_TRUE(client->Execute());
    Peer_Request request = peer.Requests().at(0);
    // A private table is saved as Update Selected Fields; exactly one row's bytes are sent.
    EXPECT_EQ(request.Commands(), std::vector<std::u16string>{u"Update Selected Fields"});
    EXPECT_EQ(request.Document.Texts("Select"),
              std::vector<std::u16string>{u"Application Name\r\nLastest Update\r\nCategory"});
    std::vector<const Peer_Element*> data = request.Document.Find("Data");
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0]->Bytes.size(), query->Calc_Single_Row_SizeInBytes(true));
}

TEST_F(Table_Rows_Test, Private_Tables_Without_Their_Keys_Or_Appending_Are_Refused)
{
    auto keyless = std::make_unique<TqPrvTable>();
    keyless->TableName = App_Updates_Table;
    TQPrvField* field = keyless->Fields.Add();
    field->Set_Name(u"Version");
    // The only linked field is Lastest Update. The catalog key column is absent, so Save is
    // refused.
    field->Link_To_Field = u"Lastest Update";
    keyless->GlobalInit();
    client->Save(keyless.get(), u"N");
    EXPECT_EQ(Errors(), std::vector<std::u16string>{
                            u"DB ERROR: Cannot save because the primary key field is missing within the private table (" +
                            std::u16string(App_Updates_Table) + u")"});

    client->Reset();
    // Reset and clearing lines start the second case with no earlier message.
    lines.clear();
    auto query = Updates_Query();
    query->SetField(u"Application Name", 0, u"Editor");
    client->Append_Blindly(query.get(), u"N");
    EXPECT_EQ(Errors(), std::vector<std::u16string>{u"DB ERROR: Append Blindly procedure cannot run on TqPrvTable (" +
                                                    std::u16string(App_Updates_Table) + u")"});
}

TEST_F(Table_Rows_Test, Append_Blindly_Sends_Every_Row)
{
    std::unique_ptr<TqTable> numbers = Create_Table(Numbers_Table);
    for (int row = 0; row < 3; ++row) {
        // Row 0 already exists, and each later row is added before its key is set, giving keys 1,
        // 2 and 3.
        if (row > 0)
            numbers->Add(true);
        numbers->SetRField(u"Number Key", row, row + 1);
    }
    client->Append_Blindly(numbers.get(), u"A");
    ASSERT_TRUE(client->Execute());
    const Peer_Request request = peer.Requests().at(0);
    std::vector<const Peer_Element*> data = request.Document.Find("Data");
    ASSERT_EQ(data.size(), 1u);
    // All three rows travel in one Data element.
    EXPECT_EQ(data[0]->Bytes, Rows_Of(*numbers));
}

TEST_F(Table_Rows_Test, A_Delete_Answer_Removes_The_First_Row_Of_A_Big_File_Table)
{
    std::unique_ptr<TqTable> numbers = Create_Table(Numbers_Table);
    numbers->SetRField(u"Number Key", 0, 5);
    numbers->Add(true);
    numbers->SetRField(u"Number Key", 1, 6);
    client->Delete(numbers.get(), u"N");
    ASSERT_TRUE(client->Execute());
    // After the peer's answer to Delete, only the second row (key 6) remains.
    ASSERT_EQ(numbers->RowCount(), 1);
    EXPECT_EQ(numbers->GetRField(u"Number Key", 0), 6);
}

TEST_F(Table_Rows_Test, The_Supervisor_Answers_With_The_Address_Row)
{
    std::unique_ptr<TqTable> signal = Create_Table(IP_Signals_Table);
    signal->SetField(u"DB Folder", 0, Test_Folder);
    signal->SetField(u"IP Address", 0, u"10.9.8.7");
    Answer_With_Rows(Rows_Of(*signal));
    EXPECT_EQ(client->Get_DB_IP_From_Supervisor_Server(Test_Folder), "10.9.8.7");

    signal->SetField(u"IP Address", 0, u"not an address");
    Answer_With_Rows(Rows_Of(*signal));
    EXPECT_EQ(client->Get_DB_IP_From_Supervisor_Server(Test_Folder), "127.0.0.1");
}

TEST_F(Table_Rows_Test, An_Answer_That_Does_Not_Fit_Is_Reported_To_The_Monitor_Once)
{
    // Loaded makes this client the default, which is checked before the report is expected.
    client->Loaded();
    ASSERT_EQ(TqDB_Client::Default_Client(), client.get());
    std::atomic<int> answers{0};
    peer.On_Request([&answers](Peer_Link& link, const Peer_Request& request) {
        // Only the first request gets a block whose Command does not match the Query, which makes
        // the answer not fit. Later requests are passed to Scripted_Peer::Echo.
        if (answers++ > 0) {
            Scripted_Peer::Echo(link, request);
            return;
        }
        link.Send(Response_Frame(Build_Document([](TqXML_Processor& w) {
            w.Open_Element("Request");
            w.Add_Element("Index", u"0");
            w.Add_Element("Command", u"Something Else");
            w.Close_Element("");
        }), request.Key));
    });
    auto query = Updates_Query();
    client->Query(query.get(), true, u"", u"");
    // before and after bracket the time written as Last Confirmation UTC.
    const TDateTime before = client->NOW_UTC();
    EXPECT_FALSE(client->Execute());
    const TDateTime after = client->NOW_UTC();
    // The flag is 2 once the monitor has been told; the record's Execution Flag carries the same
    // value.
    EXPECT_EQ(client->Alert_Once_To_Monitor_About_Diffrent_Tables_Structure_Flag, 2);

    std::vector<Peer_Request> requests = peer.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].Commands(), std::vector<std::u16string>{u"Save"});
    EXPECT_EQ(requests[1].Document.Texts("onTable"), std::vector<std::u16string>{u"ORV_Monitor KeepAlive"});
    std::unique_ptr<TqTable> record = Create_Table(Keep_Alive_Table);
    const Peer_Element* data = requests[1].Document.Find("Data").at(0);
    TqMemoryStream stream;
    stream.Write(data->Bytes.data(), uint32_t(data->Bytes.size()));
    stream.SetPosition(0);
    ASSERT_TRUE(record->Load_Rows_From_Stream(stream, true, stream.Size()));
    EXPECT_EQ(record->GetField(u"Module Unique Name", 0), u"DB-ST! " + File_Name_Of(Program_Path()));
    EXPECT_EQ(record->GetRField(u"Execution Flag", 0), 2);
    EXPECT_GE(double(record->GetRField(u"Last Confirmation UTC", 0)), before);
    EXPECT_LE(double(record->GetRField(u"Last Confirmation UTC", 0)), after);

    // Once told, the monitor is not told again.
    client->Reset();
    client->Query(query.get(), true, u"", u"");
    // answers is reset, so the Query fails the same way again. Only one more request reaches the
    // peer, with no second monitor Save.
    answers = 0;
    EXPECT_FALSE(client->Execute());
    EXPECT_EQ(peer.Requests().size(), 3u);
}

}  // namespace
