// The messaging channel: message frames both ways, keep-alive, disconnection and reconnection.

#include "client/Client_Fixture.h"

#include "client/TqDB_Client_Rcv_Messages_Thread.h"
#include "net/Sockets.h"
#include "platform/TqApplication.h"
#include "support/Test_Sockets.h"

#include <thread>

namespace {

// Declines a login, which makes reconnection attempts fail while it is the peer's script.
void Answer_Suspended(Peer_Link& link)
{
    link.Send("Suspnd");
    link.Close();
}

// Holds one delivered message: its type, the whole stream's bytes, the stream's position when the
// handler ran, and whether it ran on the main thread.
struct Received {
    uint8_t Type = 0;
    std::string Content;
    int64_t Position = -1;
    bool On_Main_Thread = false;
};

class Messages_Test : public Client_Test {
protected:
    Messages_Test()
    {
        // The whole stream is copied regardless of Position. The position is recorded separately
        // so that the test can check delivery starts at 0.
        client->New_Message = [this](uint8_t type, TqMemoryStream& source) {
            received.push_back({type, std::string(reinterpret_cast<const char*>(source.Memory()), size_t(source.Size())),
                                source.Position(), Application().Is_Main_Thread()});
        };
        // The sender must be this client, and every disconnection is counted so tests can check
        // that there is exactly one.
        client->Server_DisConnected = [this](TComponent* sender) {
            EXPECT_EQ(sender, client.get());
            ++disconnections;
        };
        client->Server_ReConnected = [this](TComponent*) { ++reconnections; };
    }

    void Send(const std::string& content, uint8_t type, const std::u16string& to = u"tester")
    {
        // The default recipient is the logged-in user, and messages sent this way come back to
        // this client.
        client->SendMessage(to, type, content.data(), int32_t(content.size()));
    }

    // Runs the event loop while waiting, because messages are handed over on the main thread.
    bool Wait_For_Messages(size_t count) { return Run_Loop_Until([&] { return received.size() >= count; }); }

    std::vector<Received> received;
    int disconnections = 0;
    int reconnections = 0;
};

TEST_F(Messages_Test, Recipients_Are_Cut_To_Fifty_Characters_And_Bad_Sizes_Send_Nothing)
{
    ASSERT_TRUE(Log_In());
    // A zero length, content one byte over Max_Content and an empty recipient each send nothing.
    client->SendMessage(u"tester", 1, "x", 0);
    const std::string too_long(TqDB_Client_Rcv_Messages_Thread::Max_Content + 1, 'y');
    Send(too_long, 1);
    client->SendMessage(u"", 1, "x", 1);
    Send("last", 2, std::u16string(60, u'r'));
    ASSERT_TRUE(peer.Wait_For([&] { return peer.Messages().size() == 1; }));
    // Only the last message reaches the peer, with its 60-character recipient cut to 50. The
    // single count of the message word shows that no frame went out for the refused ones.
    EXPECT_EQ(peer.Messages()[0].To, std::u16string(50, u'r'));
    EXPECT_EQ(peer.Messages()[0].Content, "last");
    EXPECT_EQ(peer.Word_Count("MSG!"), 1);
}

TEST_F(Messages_Test, Messages_Arrive_On_The_Main_Thread_With_Exactly_Their_Content)
{
    ASSERT_TRUE(Log_In());
    const std::string largest(TqDB_Client_Rcv_Messages_Thread::Max_Content, 'L');
    Send("first", 110);
    Send("x", 7);  // too short for the cipher: travels plain both ways
    Send(largest, 116);
    ASSERT_TRUE(Wait_For_Messages(3));
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].Type, 110);
    EXPECT_EQ(received[0].Content, "first");
    // The handler sees the stream at position 0 and runs on the main thread.
    EXPECT_EQ(received[0].Position, 0);
    EXPECT_TRUE(received[0].On_Main_Thread);
    EXPECT_EQ(received[1].Type, 7);
    EXPECT_EQ(received[1].Content, "x");
    EXPECT_EQ(received[2].Type, 116);
    EXPECT_EQ(received[2].Content, largest);
}

TEST_F(Messages_Test, A_Message_With_A_Wrong_Checksum_Never_Reaches_The_Handler)
{
    ASSERT_TRUE(Log_In());
    ASSERT_TRUE(peer.Wait_For([&] { return peer.Open_Logins() == 1; }));
    // The first frame, built with true as its last argument, carries a wrong checksum and must be
    // dropped. The genuine frame after it is still handed over.
    peer.Send_To_Logins(Message_Frame("forged", 1, Test_Key, true));
    peer.Send_To_Logins(Message_Frame("genuine", 2, Test_Key));
    ASSERT_TRUE(Wait_For_Messages(1));
    EXPECT_EQ(received[0].Content, "genuine");
}

TEST_F(Messages_Test, Frames_And_Words_Split_By_The_Network_Are_Put_Together)
{
    ASSERT_TRUE(Log_In());
    ASSERT_TRUE(peer.Wait_For([&] { return peer.Open_Logins() == 1; }));
    const std::string frame = Message_Frame("in pieces", 3, Test_Key);
    // The frame goes out three bytes at a time with short pauses so that it arrives in pieces. The
    // junk that follows must not stop the next whole frame from arriving.
    for (size_t at = 0; at < frame.size(); at += 3) {
        peer.Send_To_Logins(frame.substr(at, 3));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    peer.Send_To_Logins("junk");
    peer.Send_To_Logins(Message_Frame("whole", 4, Test_Key));
    ASSERT_TRUE(Wait_For_Messages(2));
    EXPECT_EQ(received[0].Content, "in pieces");
    EXPECT_EQ(received[1].Content, "whole");
}

TEST_F(Messages_Test, Out_Of_Range_Lengths_Are_Dropped)
{
    ASSERT_TRUE(Log_In());
    ASSERT_TRUE(peer.Wait_For([&] { return peer.Open_Logins() == 1; }));
    const uint16_t zero = 0;
    // A message word followed by a two-byte length of zero is dropped, and reading resumes with
    // the next frame.
    peer.Send_To_Logins("MSG!" + std::string(reinterpret_cast<const char*>(&zero), 2));
    peer.Send_To_Logins(Message_Frame("after", 5, Test_Key));
    ASSERT_TRUE(Wait_For_Messages(1));
    EXPECT_EQ(received[0].Content, "after");
}

TEST_F(Messages_Test, A_Client_Without_Its_Own_Connection_Speaks_Through_The_Default_Client)
{
    ASSERT_TRUE(Log_In());
    client->Loaded();
    TqDB_Client borrower;
    // The borrower has no messenger of its own, so its message goes out through the default client
    // made by Loaded.
    borrower.Assign_Login(client.get(), false);
    const std::string content = "via default";
    borrower.SendMessage(u"agent", 9, content.data(), int32_t(content.size()));
    ASSERT_TRUE(peer.Wait_For([&] { return peer.Messages().size() == 1; }));
    EXPECT_EQ(peer.Messages()[0].Content, content);
}

TEST_F(Messages_Test, Answered_Keep_Alive_Questions_Keep_The_Connection)
{
    ASSERT_TRUE(Log_In());
    // About 45 seconds of the client's time without traffic of its own.
    ASSERT_TRUE(Run_Loop_Until([&] { return peer.Word_Count("cOK!") >= 3; }, 10000));
    // The keep-alive questions were answered, so there was no disconnection and no second login.
    EXPECT_EQ(disconnections, 0);
    EXPECT_EQ(peer.Logins().size(), 1u);
    EXPECT_TRUE(client->Connected_To_Server());
}

TEST_F(Messages_Test, Silence_Asks_Once_Then_Closes_And_Logs_In_Again)
{
    // With answers off, the client asks once, closes and raises one disconnection. Once answers
    // resume, it logs in again as the same user and raises one reconnection.
    peer.Answer_Keep_Alive = false;
    ASSERT_TRUE(Log_In());
    ASSERT_TRUE(Run_Loop_Until([&] { return disconnections == 1; }, 10000));
    EXPECT_EQ(peer.Word_Count("cOK!"), 1);
    peer.Answer_Keep_Alive = true;
    ASSERT_TRUE(Run_Loop_Until([&] { return reconnections == 1; }, 10000));
    EXPECT_EQ(disconnections, 1);
    EXPECT_EQ(peer.Logins().size(), 2u);
    EXPECT_EQ(peer.Logins()[1].User.User_Name, u"tester");
    EXPECT_TRUE(client->Connected_To_Server());
}

TEST_F(Messages_Test, An_Outage_Raises_One_Disconnection_However_Many_Attempts_Fail)
{
    ASSERT_TRUE(Log_In());
    ASSERT_TRUE(peer.Wait_For([&] { return peer.Open_Logins() == 1; }));
    // The flag is atomic because the peer's thread reads it. While it is set, every reconnection
    // attempt is declined.
    std::atomic<bool> outage{true};
    peer.On_Login([&outage](Peer_Link& link, const Peer_Login& login) {
        if (outage)
            Answer_Suspended(link);
        else
            Scripted_Peer::Accept_Login(link, login);
    });
    peer.Close_Logins();
    // Four logins (the first and at least three failed attempts) still raise only one
    // disconnection and no reconnection.
    ASSERT_TRUE(Run_Loop_Until([&] { return peer.Logins().size() >= 4; }, 10000));
    EXPECT_EQ(disconnections, 1);
    EXPECT_EQ(reconnections, 0);
    outage = false;
    ASSERT_TRUE(Run_Loop_Until([&] { return reconnections == 1; }, 10000));
    EXPECT_EQ(disconnections, 1);
    // Messages flow again over the new connection.
    Send("back", 1);
    ASSERT_TRUE(Wait_For_Messages(1));
    client->LogOUT();
    // The peer is returned to its normal script after logout.
    peer.On_Login(nullptr);
}

TEST_F(Messages_Test, Logout_Stops_The_Thread_While_It_Tries_To_Reconnect)
{
    ASSERT_TRUE(Log_In());
    ASSERT_TRUE(peer.Wait_For([&] { return peer.Open_Logins() == 1; }));
    peer.On_Login([](Peer_Link& link, const Peer_Login&) { Answer_Suspended(link); });
    peer.Close_Logins();
    // Logout comes while the attempts keep failing, and it stops them.
    ASSERT_TRUE(Run_Loop_Until([&] { return peer.Logins().size() >= 3; }, 10000));
    client->LogOUT();
    EXPECT_FALSE(client->Connected_To_Server());
    // The next login is the client's own again, and it holds.
    peer.On_Login(nullptr);
    ASSERT_TRUE(Log_In());
    Send("after logout", 1);
    ASSERT_TRUE(Wait_For_Messages(1));
    // A later login and message raise no further disconnection.
    EXPECT_EQ(disconnections, 1);
}

// The TCP no-delay option of every connection of this process to the port.
std::vector<bool> No_Delay_Of_Connections_To(uint16_t port)
{
    std::vector<bool> options;
    // Reads the options of every socket of this process that is connected to the port.
    for (const int32_t socket : Test_Connections_To(port))
        options.push_back(Test_Read_Options(socket).No_Delay);
    return options;
}

TEST_F(Messages_Test, A_Client_That_Sends_At_Once_Does_So_Whatever_The_Process_Wide_Setting)
{
    // Puts the process-wide setting back when the test ends, even after a failed assertion.
    struct Restore {
        bool no_delay = Socket_NoDelay;
        ~Restore() { Socket_NoDelay = no_delay; }
    } restore;
    // As orv-setup runs: small writes wait for the acknowledgement of the last.
    Socket_NoDelay = false;
    // Set before the login, so that the single login connection has no-delay on although the
    // process-wide setting is off.
    client->rt_Send_At_Once = true;
    ASSERT_TRUE(Log_In());
    ASSERT_TRUE(peer.Wait_For([&] { return peer.Open_Logins() == 1; }));
    EXPECT_EQ(No_Delay_Of_Connections_To(peer.Port()), std::vector<bool>{true});
}

}  // namespace
