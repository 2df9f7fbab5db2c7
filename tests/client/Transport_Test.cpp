// Sending a batch and reading its answer: the frame both ways, the wait for "ORV!", and every way
// an answer can be wrong.

#include "client/Client_Fixture.h"

#include "net/Sockets.h"
#include "platform/Unicode.h"
#include "support/Refusing_Port.h"

#include <cstring>

namespace {

class Transport_Test : public Client_Test {
protected:
    // Each test starts from a client connected by assignment and reset once; tests that run
    // several batches on the same client call Reset again before each one, as the
    // unreadable-answer table does.
    Transport_Test()
    {
        Connect_By_Assignment(*client);
        client->Reset();
    }

    // Queues one online-users request and runs the batch against a peer that answers with `frame`
    // (raw bytes), or with the document built by `body` when the frame is empty.
    bool Run_With_Answer(const std::string& frame)
    {
        // The frame is captured by value, so the bytes outlive this call, and every request the
        // peer receives gets the same answer, byte for byte.
        peer.On_Request([frame](Peer_Link& link, const Peer_Request&) { link.Send(frame); });
        client->Get_Online_Users_List(u"");
        return client->Execute();
    }

    // Builds a document through the XML processor and wraps it with Test_Key into a complete
    // response frame, so the answer is enciphered and framed the way the client reads it.
    static std::string Frame_Of(const std::function<void(TqXML_Processor&)>& body)
    {
        return Response_Frame(Build_Document(body), Test_Key);
    }

    // Only the head of a frame: "ORV!" and then the four bytes of `length` as they lie in memory,
    // so in host byte order. No payload follows; callers append whatever bytes the case needs, for
    // example Length_Frame(19) plus 19 bytes.
    static std::string Length_Frame(uint32_t length)
    {
        return "ORV!" + std::string(reinterpret_cast<const char*>(&length), 4);
    }
};

TEST_F(Transport_Test, The_Request_Frame_Names_The_Folder_And_Checks_The_Payload)
{
    // The command here is lowercase, while other tests answer in title case; both batches succeed.
    ASSERT_TRUE(Run_With_Answer(Frame_Of([](TqXML_Processor& w) {
        w.Open_Element("Request");
        w.Add_Element("Index", u"0");
        w.Add_Element("Command", u"get online users list");
        w.Add_Element("Online_Users_List", u"anna\r\nbob");
        w.Close_Element("");
        // Your_IP sits outside the Request element, at the top of the document, and ends up in
        // Last_Transaction.IP_Reflection.
        w.Add_Element("Your_IP", u"10.1.2.3");
    })));
    std::vector<Peer_Request> requests = peer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Folder, "Test DB");
    // The peer checks what the client sent: the checksum over the payload matches and the payload
    // could be deciphered.
    EXPECT_TRUE(requests[0].Checksum_Matches);
    EXPECT_TRUE(requests[0].Deciphered);
    EXPECT_EQ(client->Last_Online_Users_List.Text(), u"anna\r\nbob");
    EXPECT_EQ(client->Last_Transaction.IP_Reflection, u"10.1.2.3");
    EXPECT_TRUE(Errors().empty());
}

TEST_F(Transport_Test, A_Hostile_Answer_Cannot_Make_The_Client_Hold_More_Than_The_Limits)
{
    const auto answer = [](const std::u16string& users) {
        return Frame_Of([users](TqXML_Processor& w) {
            w.Open_Element("Request");
            w.Add_Element("Index", u"0");
            w.Add_Element("Command", u"get online users list");
            w.Add_Element("Online_Users_List", users);
            w.Close_Element("");
        });
    };
    // Builds exactly Default_Max_List_Lines lines joined by a lone carriage return; with a limit
    // of 3 this would be "a\ra\ra".
    std::u16string lines = u"a";
    for (size_t i = 1; i < Default_Max_List_Lines; ++i)
        lines += u"\ra";
    ASSERT_TRUE(Run_With_Answer(answer(lines)));
    // A lone "\r" counts as a line break, so the table holds one row per "a".
    EXPECT_EQ(client->Last_Online_Users_List.Data_RowCount(), int(Default_Max_List_Lines));
    // One line past the limit fails the whole batch and posts an error naming 16384 lines.
    EXPECT_FALSE(Run_With_Answer(answer(lines + u"\ra")));
    EXPECT_TRUE(Error_Posted(u"The online users list holds more than 16384 lines"));
    // A single text one character longer than Default_Max_Text_Bytes also fails the batch; only
    // the result is checked here.
    EXPECT_FALSE(Run_With_Answer(answer(std::u16string(size_t(Default_Max_Text_Bytes) + 1, u'a'))));
}

TEST_F(Transport_Test, A_Large_Request_Arrives_Whole)
{
    // Many distinct keys keep the compressed payload well beyond the first send.
    std::u16string keys;
    for (int i = 0; i < 3000; ++i)
        keys += u"user" + Utf8_To_Wide(std::to_string(i * 7919 % 100003)) + u"\r\n";
    for (int i = 0; i < 20; ++i)
        client->Get_Online_Users_List(keys + Utf8_To_Wide(std::to_string(i)));
    ASSERT_TRUE(client->Execute());
    std::vector<Peer_Request> requests = peer.Requests();
    // All twenty requests travel in a single request frame.
    ASSERT_EQ(requests.size(), 1u);
    // More than 24576 bytes, three times 8192.
    EXPECT_GT(requests[0].Length, 3 * 8192u);
    EXPECT_TRUE(requests[0].Checksum_Matches);
    EXPECT_EQ(requests[0].Document.Texts("PsKey").size(), 20u);
    EXPECT_EQ(requests[0].Document.Texts("PsKey")[19], keys + u"19");
}

TEST_F(Transport_Test, A_Wrong_Command_In_The_Answer_Fails_The_Batch)
{
    EXPECT_FALSE(Run_With_Answer(Frame_Of([](TqXML_Processor& w) {
        w.Open_Element("Request");
        w.Add_Element("Index", u"0");
        w.Add_Element("Command", u"Query");
        w.Close_Element("");
    })));
    // The wrong command posts exactly one error, at the processing step.
    EXPECT_EQ(Errors(), std::vector<std::u16string>{u"DB ERROR: Processing Response"});
    // Without a default client the monitor cannot be told; the mismatch stays noted.
    EXPECT_EQ(client->Alert_Once_To_Monitor_About_Diffrent_Tables_Structure_Flag, 1);
    // The queue is emptied even when the batch fails.
    EXPECT_EQ(client->Request_Count(), 0);
}

TEST_F(Transport_Test, An_Answer_For_A_Request_Never_Queued_Fails_The_Batch)
{
    // Only index 0 was queued, so an answer for index 5 matches no request.
    EXPECT_FALSE(Run_With_Answer(Frame_Of([](TqXML_Processor& w) {
        w.Open_Element("Request");
        w.Add_Element("Index", u"5");
        w.Add_Element("Command", u"Get Online Users List");
        w.Close_Element("");
    })));
    EXPECT_EQ(Errors(), std::vector<std::u16string>{u"DB ERROR: Processing Response"});
}

TEST_F(Transport_Test, A_Server_Error_Is_Shown_Once)
{
    // ERROR sits at the top of the document; its text is shown with the "[From Server]" prefix,
    // and unlike a wrong command it leaves the table-structure flag at 0.
    EXPECT_FALSE(Run_With_Answer(Frame_Of([](TqXML_Processor& w) { w.Add_Element("ERROR", u"Table is locked"); })));
    EXPECT_EQ(Errors(), std::vector<std::u16string>{u"DB ERROR: [From Server] Table is locked"});
    EXPECT_EQ(client->Alert_Once_To_Monitor_About_Diffrent_Tables_Structure_Flag, 0);
}

TEST_F(Transport_Test, Answers_That_Cannot_Be_Read_Fail_The_Batch)
{
    struct Case {
        const char* Name;
        std::string Frame;
        const char16_t* Step;
    };
    // A valid enciphered payload of an empty document, without the frame head, so a case can pair
    // a declared length with part of it.
    const std::string good = Response_Payload(Build_Document([](TqXML_Processor&) {}), Test_Key);
    const Case cases[] = {
        {"length below 20", Length_Frame(19) + std::string(19, 'x'), u"Sending request to server"},
        {"length beyond any stream", Length_Frame(0xFFFFFFFFu), u"Sending request to server"},
        {"cut short", Length_Frame(uint32_t(good.size())) + good.substr(0, good.size() / 2),
         u"Receiving Response from server"},
        {"not enciphered", Length_Frame(40) + std::string(40, 'z'), u"Processing Response"},
        {"no length", "ORV!", u"Sending request to server"},
    };
    for (const Case& c : cases) {
        // The status lines and the client's queue are cleared so each expectation sees only its
        // own run.
        lines.clear();
        client->Reset();
        EXPECT_FALSE(Run_With_Answer(c.Frame)) << c.Name;
        EXPECT_EQ(Errors(), std::vector<std::u16string>{u"DB ERROR: " + std::u16string(c.Step)}) << c.Name;
    }
}

TEST_F(Transport_Test, A_Server_That_Never_Answers_Is_Reminded_Every_Minute)
{
    // 900 one-second waits: a clock 2,000 times faster makes each about a millisecond.
    TqClock fast(2000);
    client->rt_Clock = &fast;
    std::atomic<bool> done{false};
    // The peer never answers: it drains the words the client sends for a while and counts them,
    // then signals the test.
    peer.On_Request([this, &done](Peer_Link& link, const Peer_Request&) {
        for (const std::string& word : link.Drain_Words(30000))
            peer.Count_Word(word);
        done = true;
    });
    client->Get_Online_Users_List(u"");
    EXPECT_FALSE(client->Execute());
    ASSERT_TRUE(peer.Wait_For([&] { return done.load(); }));
    // Fifteen reminders over the 900 one-second waits, one for each minute of the quarter hour.
    EXPECT_EQ(peer.Word_Count("SKA!"), 15);
    EXPECT_EQ(Errors(), std::vector<std::u16string>{u"DB ERROR: Sending request to server"});
    // Progress counts the first minute, then the whole quarter of an hour.
    bool full_minute = false;
    // At least one progress line must stand at position 100 while noting the wait.
    for (const Status_Line& line : lines)
        full_minute = full_minute || (line.Purpose == qe_Progress_And_Note && line.Position == 100 &&
                                      line.Note.find(u"Waiting for server response") != std::u16string::npos);
    EXPECT_TRUE(full_minute);
}

TEST_F(Transport_Test, Words_Before_The_Answer_Are_Skipped)
{
    const std::string frame = Frame_Of([](TqXML_Processor& w) {
        w.Open_Element("Request");
        w.Add_Element("Index", u"0");
        w.Add_Element("Command", u"Get Online Users List");
        w.Close_Element("");
    });
    peer.On_Request([frame](Peer_Link& link, const Peer_Request&) {
        link.Send("WAIT");
        link.Send(frame);
    });
    client->Get_Online_Users_List(u"");
    EXPECT_TRUE(client->Execute());
}

TEST_F(Transport_Test, A_Closed_Connection_Ends_The_Wait_At_Once)
{
    // Each one-second wait for "ORV!" lasts over a quarter of an hour on this clock, and posts its
    // progress when it ends: the close must end the first one.
    TqClock slow(0.001);
    client->rt_Clock = &slow;
    peer.On_Request([](Peer_Link& link, const Peer_Request&) { link.Close(); });
    client->Get_Online_Users_List(u"");
    EXPECT_FALSE(client->Execute());
    const auto waits = std::count_if(lines.begin(), lines.end(), [](const Status_Line& line) {
        return line.Purpose == qe_Progress_And_Note && line.Note.find(u"Waiting for server") != std::u16string::npos;
    });
    // At most one wait line: the closed connection ends the wait before a second one can post.
    EXPECT_LE(waits, 1);
    EXPECT_EQ(Errors(), std::vector<std::u16string>{u"DB ERROR: Sending request to server"});
}

TEST_F(Transport_Test, A_Server_That_Is_Not_There_Is_Tried_Twice)
{
    // A port that refuses connections, so both attempts fail and are numbered in the progress
    // notes.
    Refusing_Port nobody;
    client->TCP_Port = nobody.Port();
    client->Get_Online_Users_List(u"");
    EXPECT_FALSE(client->Execute());
    std::vector<std::u16string> progress;
    for (const Status_Line& line : lines)
        if (line.Purpose == qe_Progress_And_Note)
            progress.push_back(line.Note);
    // Exactly two progress lines, one per attempt, then one error at the connecting step.
    EXPECT_EQ(progress, (std::vector<std::u16string>{u"<b>Connecting to server... (1/2)",
                                                      u"<b>Connecting to server... (2/2)"}));
    EXPECT_EQ(Errors(), std::vector<std::u16string>{u"DB ERROR: Connecting to server"});
}

TEST_F(Transport_Test, A_Locked_Object_Is_Reported)
{
    // Object_Locked_By inside the Request sets both the locked flag and the name of who holds the
    // lock.
    ASSERT_TRUE(Run_With_Answer(Frame_Of([](TqXML_Processor& w) {
        w.Open_Element("Request");
        w.Add_Element("Index", u"0");
        w.Add_Element("Command", u"Get Online Users List");
        w.Add_Element("Object_Locked_By", u"anna");
        w.Close_Element("");
    })));
    EXPECT_TRUE(client->Last_Transaction.Object_Is_Locked);
    EXPECT_EQ(client->Last_Transaction.Object_Is_Locked_By, u"anna");
}

TEST_F(Transport_Test, A_Successful_Batch_Ends_With_The_Operation_Time)
{
    ASSERT_TRUE(Run_With_Answer(Frame_Of([](TqXML_Processor& w) {
        w.Open_Element("Request");
        w.Add_Element("Index", u"0");
        w.Add_Element("Command", u"Get Online Users List");
        w.Close_Element("");
    })));
    ASSERT_FALSE(lines.empty());
    const std::u16string& last = lines.back().Note;
    // rfind with a start position of 0 checks that the note begins with "Operation Time  ".
    EXPECT_EQ(last.rfind(u"Operation Time  ", 0), 0u) << Wide_To_Utf8(last);
    EXPECT_NE(last.find(u" KBytes) "), std::u16string::npos);
    // A small transfer shows its size but no speed.
    EXPECT_EQ(last.find(u"Speed"), std::u16string::npos);
}

TEST_F(Transport_Test, The_Operation_Time_Shows_The_Speed_Of_Large_Transfers)
{
    // The start lies two seconds back, 2/86400 of a day. 1024000 bytes over 2 seconds is 512000
    // bytes per second, or 500 KB/s at 1024 bytes each; the note shows "Size 1,000 KBytes" and, at
    // 500 × 8 = 4000 kilobits, "Speed 4 MBit/Sec".
    client->Post_Operation_Time(true, clock.Now_UTC() - 2.0 / 86400, 2.0, 1024000);
    EXPECT_DOUBLE_EQ(client->Last_Transaction.Bandwidth_KB_Per_Sec, 500);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().Note.find(u"(Size 1,000 KBytes  Speed 4 MBit/Sec) "), std::u16string::npos)
        << Wide_To_Utf8(lines.back().Note);
    // With false as the first argument the bandwidth is set back to 0.
    client->Post_Operation_Time(false, 0, 0, 10);
    EXPECT_EQ(client->Last_Transaction.Bandwidth_KB_Per_Sec, 0);
}

TEST_F(Transport_Test, Steps_Show_Their_Direction_By_Icon)
{
    client->Get_Online_Users_List(u"");
    ASSERT_TRUE(client->Execute());
    // Returns the icon of the first line whose note contains the step, or a marker text when no
    // line posted that step.
    auto icon_of = [&](std::u16string_view step) {
        for (const Status_Line& line : lines)
            if (line.Note.find(step) != std::u16string::npos)
                return line.Icon;
        return std::u16string(u"(not posted)");
    };
    EXPECT_EQ(icon_of(u"Building Request"), u"cloud server");
    EXPECT_EQ(icon_of(u"Connecting to server"), u"cloud server");
    EXPECT_EQ(icon_of(u"Sending request to server"), u"cloud upload");
    EXPECT_EQ(icon_of(u"Waiting for server response"), u"cloud server");
    EXPECT_EQ(icon_of(u"Receiving Response from server"), u"cloud download");
    EXPECT_EQ(icon_of(u"Processing Response"), u"cloud server");
}

TEST_F(Transport_Test, The_Monitor_Needs_A_Name_And_A_Default_Client)
{
    // Before Loaded there is no default client, so the call fails even with a name; afterwards an
    // empty name fails and sends nothing, and a name succeeds even with -3 as its last argument.
    EXPECT_FALSE(TqDB_Client::Monitor_KeepAlive(u"Module", 1, 0, 5));
    client->Loaded();
    EXPECT_FALSE(TqDB_Client::Monitor_KeepAlive(u"", 1, 0, 5));
    EXPECT_TRUE(peer.Requests().empty());
    EXPECT_TRUE(TqDB_Client::Monitor_KeepAlive(u"Module", 1, 0, -3));
    ASSERT_EQ(peer.Requests().size(), 1u);
    // The keep-alive goes out as one request whose onTable text is "ORV_Monitor KeepAlive".
    EXPECT_EQ(peer.Requests()[0].Document.Texts("onTable"), std::vector<std::u16string>{u"ORV_Monitor KeepAlive"});
}

}  // namespace
