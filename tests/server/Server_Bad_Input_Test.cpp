// Bad input of every kind: each is refused with an ERROR answer or a closed connection and a log
// line, and the server goes on serving a second client.

#include "server/Server_Fixture.h"

#include "data/App_Schema.h"
#include "support/Wait_Until.h"

namespace {

class Bad_Input_Test : public Server_Test {
protected:
    // The tests depend on these settings. The 1-second request time drives the stall test, 1 MiB
    // is the length limit, and 8 is the connection limit.
    Bad_Input_Test()
    {
        Start([](TqServer_Settings& settings) {
            settings.Request_Seconds = 1;
            settings.Max_Request_Bytes = 1 << 20;
            settings.Max_Connections = 8;
        });
    }

    // A second client still gets its answer.
    void Expect_Still_Serving() { EXPECT_TRUE(Answers_A_Batch()); }

    // True only when the batch runs, the answer has no ERROR and exactly one block comes back.
    bool Answers_A_Batch()
    {
        Request_Writer request;
        request.Request(u"Load", std::u16string(App_Updates_Table));
        request.Text("PsKey", u"anything");
        request.End_Request();
        Answer_Reader answer;
        return Run_Batch(request, answer) && answer.Error.empty() && answer.Blocks.size() == 1;
    }

    std::string Valid_Payload()
    {
        Request_Writer request;
        request.Request(u"Load", std::u16string(App_Updates_Table));
        request.Text("PsKey", u"x");
        request.End_Request();
        return request.Sealed(Key(Test_Folder));
    }

    // The ERROR text of a frame's answer (deciphered with the folder's real key).
    std::u16string Error_Of(const std::string& frame)
    {
        // The answer must open with Request_Magic and a 4-byte length read with Get_Value.
        // Anything else is reported as a marker string rather than an error text.
        Wire_Client wire(Port());
        wire.Send(frame);
        if (wire.Read(4) != Request_Magic)
            return u"(no answer)";
        const std::string size = wire.Read(4);
        const std::string payload = wire.Read(Get_Value<uint32_t>(reinterpret_cast<const uint8_t*>(size.data())));
        Answer_Reader answer;
        return answer.Read_Sealed(payload, Key(Test_Folder)) ? answer.Error : u"(unreadable answer)";
    }
};

TEST_F(Bad_Input_Test, GarbageInsteadOfAFrameClosesTheConnection)
{
    Wire_Client wire(Port());
    wire.Send("GET / HTTP/1.0\r\n\r\n");
    EXPECT_TRUE(wire.Closed_By_Peer());
    EXPECT_TRUE(Log_Has("garbage instead of a frame"));
    Expect_Still_Serving();
}

TEST_F(Bad_Input_Test, PayloadUnderAnotherKeyIsAnsweredWithAnError)
{
    Request_Writer request;
    request.Request(u"Load", std::u16string(App_Updates_Table));
    request.Text("PsKey", u"x");
    request.End_Request();
    // Sealed with a key other than the folder's, the payload cannot be deciphered, and the error
    // must say so.
    const std::string payload = request.Sealed(u"a key that is not the folder's key at all");
    EXPECT_NE(Error_Of(Build_Request_Frame(Test_Folder, payload)).find(u"deciphered"), std::u16string::npos);
    Expect_Still_Serving();
}

TEST_F(Bad_Input_Test, ChecksumMismatchIsAnsweredWithAnError)
{
    std::string frame = Build_Request_Frame(Test_Folder, Valid_Payload());
    // XOR with 0x5A changes the byte whatever its value, so the frame's checksum no longer
    // matches.
    frame[48] = char(frame[48] ^ 0x5A);
    EXPECT_NE(Error_Of(frame).find(u"checksum"), std::u16string::npos);
    Expect_Still_Serving();
}

TEST_F(Bad_Input_Test, PayloadThatIsNotADocumentIsAnsweredWithAnError)
{
    TqMemoryStream junk;
    // Encoded without Compress, the payload lacks the compression trailer, so the server cannot
    // unpack it and must answer with a non-empty error.
    const std::string text = "no compression trailer, no document";
    junk.Write(text.data(), uint32_t(text.size()));
    junk.Encode(Key(Test_Folder));
    const std::string payload(reinterpret_cast<const char*>(junk.Memory()), size_t(junk.Size()));
    EXPECT_NE(Error_Of(Build_Request_Frame(Test_Folder, payload)), u"");
    Expect_Still_Serving();
}

TEST_F(Bad_Input_Test, TruncatedPayloadIsDroppedWhenTheClientGoesAway)
{
    {
        Wire_Client wire(Port());
        const std::string frame = Build_Request_Frame(Test_Folder, Valid_Payload());
        wire.Send(frame.substr(0, frame.size() - 5));
    }
    Expect_Still_Serving();
}

TEST_F(Bad_Input_Test, StalledPayloadTimesOut)
{
    Wire_Client wire(Port());
    const std::string frame = Build_Request_Frame(Test_Folder, Valid_Payload());
    // Only the first 60 bytes are sent, then nothing. With Request_Seconds at 1 the server must
    // close the connection on its own.
    wire.Send(frame.substr(0, 60));
    Expect_Still_Serving();
    EXPECT_TRUE(wire.Closed_By_Peer(std::chrono::seconds(5)));
    // The silence, the frame's deadline or the minimum rate, whichever comes round first on a busy
    // machine, closes it, and the log says which.
    EXPECT_TRUE(Wait_Until([&] {
        const std::string log = Log();
        return log.find("silent for 1 seconds") != std::string::npos ||
               log.find("a frame not complete within its deadline") != std::string::npos ||
               log.find(" bytes in ") != std::string::npos;
    })) << Log();
}

TEST_F(Bad_Input_Test, LengthOverTheLimitClosesAtOnce)
{
    std::string frame(Request_Magic);
    // The declared length 2u << 20 = 2097152 is twice Max_Request_Bytes. The server closes as soon
    // as it reads it, before any payload arrives.
    Put_Value(frame, uint32_t(2u << 20));
    frame += Wire_Folder(Test_Folder);
    Put_Value(frame, uint16_t(0));
    Wire_Client wire(Port());
    wire.Send(frame);
    EXPECT_TRUE(wire.Closed_By_Peer());
    EXPECT_TRUE(Log_Has("bytes (limit"));
    Expect_Still_Serving();
}

TEST_F(Bad_Input_Test, UnknownFolderClosesTheConnection)
{
    // Names that climb out of the folders, and the empty name, are treated as unknown. A login to
    // the same names gets an empty answer.
    for (const std::u16string folder : {u"No Such Folder", u"..", u"../folders", u""}) {
        Wire_Client wire(Port());
        wire.Send(Build_Request_Frame(folder, Valid_Payload()));
        EXPECT_TRUE(wire.Closed_By_Peer());
        Login_Client login(Port(), folder, Key(Test_Folder), u"someone");
        EXPECT_EQ(login.Answer(), "");
    }
    EXPECT_TRUE(Log_Has("unknown folder"));
    Expect_Still_Serving();
}

TEST_F(Bad_Input_Test, FileNamesThatLeaveTheFolderAreRefused)
{
    const auto frame = [](const std::u16string& folder, const std::u16string& name) {
        TqLarge_File_Head head;
        head.Operation = Large_File_Download;
        head.DB_Folder = Test_Folder;
        head.User = u"tester";
        head.Folder = folder;
        head.Name = name;
        return Build_Large_File_Frame(head);
    };
    // Each pair either climbs out of a folder, uses a backslash, names ".partial" or "Deleted", or
    // names a missing folder. Each must get "ERR!".
    for (const auto& [folder, name] : std::vector<std::pair<std::u16string, std::u16string>>{
             {u"Shared", u"../session.key"}, {u"..", u"data.sqlite3"}, {u"Shared/..", u"x"},
             {u"Shared", u"a\\b"}, {u"Shared", u".partial"}, {u"Shared", u"Deleted"}, {u"Nowhere", u"x"}}) {
        Wire_Client wire(Port());
        wire.Send(frame(folder, name));
        EXPECT_EQ(wire.Read(4), "ERR!") << std::string(name.begin(), name.end());
    }
    EXPECT_TRUE(Log_Has("refused"));
    Expect_Still_Serving();
}

TEST_F(Bad_Input_Test, OversizedMessageClosesTheLoginConnection)
{
    Login_Client sender(Port(), Test_Folder, Key(Test_Folder), u"sender");
    ASSERT_TRUE(sender.Accepted());
    std::string frame(Message_Magic);
    frame += char(2);
    frame += std::string("a\0b\0", 4);
    // The 20000 here is the declared message size that the log line quotes when the server closes
    // the login connection.
    Put_Value(frame, uint16_t(20000));
    Put_Value(frame, uint16_t(0));
    sender.Wire().Send(frame);
    EXPECT_TRUE(sender.Wire().Closed_By_Peer());
    EXPECT_TRUE(Log_Has("message of 20000 bytes"));
    Expect_Still_Serving();
}

TEST_F(Bad_Input_Test, GarbageOnALoginConnectionClosesIt)
{
    Login_Client client(Port(), Test_Folder, Key(Test_Folder), u"noisy");
    ASSERT_TRUE(client.Accepted());
    client.Wire().Send("HELLO WORLD");
    EXPECT_TRUE(client.Wire().Closed_By_Peer());
    EXPECT_TRUE(Log_Has("garbage on the login connection"));
    Expect_Still_Serving();
}

TEST_F(Bad_Input_Test, ConnectionsBeyondTheLimitAreRefusedUntilOthersEnd)
{
    std::vector<std::unique_ptr<Wire_Client>> idle;
    // Eight idle connections fill Max_Connections, so the ninth is closed at once.
    for (int i = 0; i < 8; ++i)
        idle.push_back(std::make_unique<Wire_Client>(Port()));
    Wire_Client extra(Port());
    EXPECT_TRUE(extra.Closed_By_Peer());
    EXPECT_TRUE(Log_Has("connection refused"));
    idle.clear();
    // Once the server has noticed the idle ones are gone, a batch is answered again.
    EXPECT_TRUE(Wait_Until([&] { return Answers_A_Batch(); }));
}

}  // namespace
