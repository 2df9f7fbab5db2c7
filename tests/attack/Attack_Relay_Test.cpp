// Eavesdropping through the relay and forged messages. A customer has the built-in keys and the
// support folder's public profile; with them it may not log in under an agent's name or a
// connected customer's, hears nothing in the supervisor's folder, and cannot send the server's
// own message type, a control record in someone else's name, or input to another customer. It
// cannot take another customer's session name, show an agent frames of a session the agent did
// not start, nor flood an agent off the server: its excess is dropped and it is closed instead,
// while a session's frames pass at full speed.
// Each check ends on a positive sentinel: the next genuine message is exactly the first to arrive.

#include "attack/Attack_Fixture.h"
#include "e2e/Control_Records.h"

#include <thread>

namespace {

const std::u16string Supervisor = u"ORV Supervisor";
const std::u16string Agents = u"ORV Agents";
const std::u16string Agent = u"kvmControl_Alpha";
const std::u16string Victim = u"kvmRemote_0101_10:00:00";
const std::u16string Attacker = u"kvmRemote_0101_10:00:09";
const std::u16string Viewer = u"kvmSession_Alpha";
const std::u16string Stream = u"RemoteS1_0101_10:00:00";

struct Login_Case {
    const char* what;
    std::u16string folder, user;
    std::string answer;
};

class Attack_Relay_Test : public Attack_Test {
protected:
    // The genuine start of a session: the customer's hello, the agent's session start naming its
    // session login, then that login and the customer's session login.
    struct Session {
        Login_Client agent, customer;
        std::unique_ptr<Login_Client> viewer, stream;
    };
    std::unique_ptr<Session> Start_Session()
    {
        auto session = std::unique_ptr<Session>(new Session{{Port(), Agents, Key_Of(Agents), Agent},
                                                            {Port(), Support_Folder, Key_Of(Support_Folder), Victim},
                                                            nullptr, nullptr});
        EXPECT_TRUE(session->agent.Accepted() && session->customer.Accepted());
        const std::string hello = Hello_Record(Wide_To_Utf8(Victim));
        session->customer.Send_Message(Agent, hello, 110);
        EXPECT_EQ(Next(session->agent), "110:" + hello);
        const std::string start = Session_Start_Record(Wide_To_Utf8(Agent), Wide_To_Utf8(Viewer));
        session->agent.Send_Message(Victim, start, 110);
        EXPECT_EQ(Next(session->customer), "110:" + start);
        session->viewer = std::make_unique<Login_Client>(Port(), Agents, Key_Of(Agents), Viewer);
        session->stream = std::make_unique<Login_Client>(Port(), Support_Folder, Key_Of(Support_Folder), Stream);
        EXPECT_TRUE(session->viewer->Accepted() && session->stream->Accepted());
        return session;
    }

    // The next message of a login; "type:content", empty when none came.
    static std::string Next(Login_Client& login)
    {
        std::string content;
        uint8_t type = 0;
        return login.Receive_Message(content, type) ? std::to_string(type) + ":" + content : std::string();
    }
};

TEST_F(Attack_Relay_Test, LoginsUnderAgentsOrConnectedNamesAreDeclinedAndThePublicFolderHearsNothing)
{
    Login_Client agent(Port(), Agents, Key_Of(Agents), Agent);
    Login_Client victim(Port(), Support_Folder, Key_Of(Support_Folder), Victim);
    ASSERT_TRUE(agent.Accepted() && victim.Accepted());
    const std::vector<Login_Case> cases{
        {"the agent's name in the public folder", Supervisor, Agent, ""},
        {"the agent's name in the support folder", Support_Folder, Agent, ""},
        {"an agent's name nobody uses, in the support folder", Support_Folder, u"kvmControl_Gamma", ""},
        {"an agent's viewing session's name", Support_Folder, u"kvmSession_Alpha", ""},
        {"the connected customer's name in the support folder", Support_Folder, Victim, "AlrCon"},
    };
    for (const Login_Case& c : cases) {
        Login_Client attacker(Port(), c.folder, Key_Of(c.folder), c.user);
        EXPECT_EQ(attacker.Answer(), c.answer) << c.what;
    }
    EXPECT_TRUE(Log_Has("the name is reserved to the agents' folder"));

    // Under the customer's name in the public folder a login is let in, and hears nothing.
    Login_Client impostor(Port(), Supervisor, Key_Of(Supervisor), Victim);
    ASSERT_TRUE(impostor.Accepted());
    const std::string hello = Hello_Record(Wide_To_Utf8(Victim));
    ASSERT_TRUE(victim.Send_Message(Agent, hello, 110));
    EXPECT_EQ(Next(agent), "110:" + hello);
    ASSERT_TRUE(agent.Send_Message(Victim, "the customer's screen", 116));
    EXPECT_EQ(Next(victim), "116:the customer's screen");
    // The server's goodbye is the impostor's first message: nothing was relayed to it before.
    Stop_Server();
    EXPECT_EQ(Next(impostor), "1:Server_Shutdown");
}

TEST_F(Attack_Relay_Test, ForgedMessagesAreDroppedAndLogged)
{
    Login_Client agent(Port(), Agents, Key_Of(Agents), Agent);
    Login_Client victim(Port(), Support_Folder, Key_Of(Support_Folder), Victim);
    Login_Client attacker(Port(), Support_Folder, Key_Of(Support_Folder), Attacker);
    ASSERT_TRUE(agent.Accepted() && victim.Accepted() && attacker.Accepted());
    const std::string hello = Hello_Record(Wide_To_Utf8(Victim));
    ASSERT_TRUE(victim.Send_Message(Agent, hello, 110));
    EXPECT_EQ(Next(agent), "110:" + hello);

    // "Terminate" closes the victim's program; a record in the victim's name; a mouse click.
    ASSERT_TRUE(attacker.Send_Message(Victim, "Terminate", 1));
    ASSERT_TRUE(attacker.Send_Message(Agent, Command_Record(Wide_To_Utf8(Victim), "WrongPassword"), 110));
    ASSERT_TRUE(attacker.Send_Message(Victim, std::string(13, '\x01'), 114));
    ASSERT_TRUE(agent.Send_Message(Victim, "sentinel", 116));
    EXPECT_EQ(Next(victim), "116:sentinel");
    const std::string own = Command_Record(Wide_To_Utf8(Attacker), "WrongPassword");
    ASSERT_TRUE(attacker.Send_Message(Agent, own, 110));
    EXPECT_EQ(Next(agent), "110:" + own);

    EXPECT_TRUE(Log_Has("dropped: message type 1 is the server's own"));
    EXPECT_TRUE(Log_Has("dropped: a control record in the name of \"" + Wide_To_Utf8(Victim) + "\""));
    EXPECT_TRUE(Log_Has("dropped: \"" + Wide_To_Utf8(Victim) + "\" is beyond the sender's reach"));
}

TEST_F(Attack_Relay_Test, OnlyTheGreetedAgentControlsTheCustomer)
{
    const std::u16string other = u"kvmControl_Beta";
    Login_Client agent(Port(), Agents, Key_Of(Agents), Agent);
    Login_Client impostor(Port(), Agents, Key_Of(Agents), other);
    Login_Client victim(Port(), Support_Folder, Key_Of(Support_Folder), Victim);
    ASSERT_TRUE(agent.Accepted() && impostor.Accepted() && victim.Accepted());

    // Before any hello not even the agent the customer will choose reaches it with controls.
    const std::string start = Session_Start_Record(Wide_To_Utf8(Agent), "kvmSession_Alpha");
    ASSERT_TRUE(agent.Send_Message(Victim, start, 110));
    ASSERT_TRUE(agent.Send_Message(Victim, std::string(2, 'A'), 115));
    // A view request needs no hello: it is how an agent asks for one.
    const std::string view = "\x01" + start.substr(1);
    ASSERT_TRUE(agent.Send_Message(Victim, view, 110));
    EXPECT_EQ(Next(victim), "110:" + view);

    const std::string hello = Hello_Record(Wide_To_Utf8(Victim));
    ASSERT_TRUE(victim.Send_Message(Agent, hello, 110));
    EXPECT_EQ(Next(agent), "110:" + hello);
    const std::string theirs = Session_Start_Record(Wide_To_Utf8(other), "kvmSession_Beta");
    const std::vector<std::pair<uint8_t, std::string>> refused{
        {110, theirs}, {110, Command_Record(Wide_To_Utf8(other), "ShareClipbrd")},
        {114, std::string(13, '\x01')}, {115, "A\x10"}, {116, "c\0"}};
    for (const auto& [type, content] : refused)
        ASSERT_TRUE(impostor.Send_Message(Victim, content, type));
    // A key record is 2 bytes: with its type too short for the cipher, and it must stay whole across
    // the two folders' keys.
    const std::vector<std::pair<uint8_t, std::string>> genuine{
        {110, start}, {114, std::string(13, '\x02')}, {115, "A\x10"}};
    for (const auto& [type, content] : genuine) {
        ASSERT_TRUE(agent.Send_Message(Victim, content, type));
        EXPECT_EQ(Next(victim), std::to_string(type) + ":" + content);
    }
    EXPECT_TRUE(Log_Has("dropped: \"" + Wide_To_Utf8(Victim) + "\" has not greeted the sender"));

    // The session's stream answers the session login named in the greeted agent's session start.
    const std::u16string session = u"RemoteS1_0101_10:00:00";
    Login_Client stream(Port(), Support_Folder, Key_Of(Support_Folder), session);
    Login_Client viewer(Port(), Agents, Key_Of(Agents), u"kvmSession_Alpha");
    ASSERT_TRUE(stream.Accepted() && viewer.Accepted());
    ASSERT_TRUE(impostor.Send_Message(session, "Refresh", 111));
    ASSERT_TRUE(viewer.Send_Message(session, "Next", 111));
    EXPECT_EQ(Next(stream), "111:Next");
}

TEST_F(Attack_Relay_Test, SessionNamesAndFramesBelongToTheCustomerWhoseSessionItIs)
{
    const auto session = Start_Session();
    // The victim's session name from another address is not answered.
    Login_Client taken(Port(), Support_Folder, Key_Of(Support_Folder), u"RemoteS2_0101_10:00:00", 0, "127.0.0.2");
    EXPECT_EQ(taken.Answer(), "");
    EXPECT_TRUE(Log_Has("a session's name without its support login at this address"));

    // The attacker's own session, which no agent started, shows the agent nothing.
    Login_Client support(Port(), Support_Folder, Key_Of(Support_Folder), Attacker, 0, "127.0.0.2");
    Login_Client own(Port(), Support_Folder, Key_Of(Support_Folder), u"RemoteS1_0101_10:00:09", 0, "127.0.0.2");
    ASSERT_TRUE(support.Accepted() && own.Accepted());
    ASSERT_TRUE(own.Send_Message(Viewer, "a fake desktop", 113));
    ASSERT_TRUE(own.Send_Message(Viewer, "a fake clipboard", 116));
    ASSERT_TRUE(support.Send_Message(Viewer, "a fake clipboard", 116));
    ASSERT_TRUE(session->stream->Send_Message(Viewer, "the customer's screen", 113));
    EXPECT_EQ(Next(*session->viewer), "113:the customer's screen");
    EXPECT_TRUE(Log_Has("dropped: \"" + Wide_To_Utf8(Viewer) + "\" started no session with the sender"));
    // The customer's clipboard reaches the agent it greeted.
    ASSERT_TRUE(session->customer.Send_Message(Agent, "the customer's clipboard", 116));
    EXPECT_EQ(Next(session->agent), "116:the customer's clipboard");
    Expect_Catalog_Works();
}

TEST_F(Attack_Relay_Test, ACustomersFloodIsDroppedAndClosesTheCustomerNotTheAgent)
{
    Restart_With({{"relay", "customer_limit", "*: 20 64"}, {"server", "max_queued_kb", "512"}});
    Login_Client agent(Port(), Agents, Key_Of(Agents), Agent);
    Login_Client genuine(Port(), Support_Folder, Key_Of(Support_Folder), Victim);
    Login_Client flooder(Port(), Support_Folder, Key_Of(Support_Folder), Attacker);
    ASSERT_TRUE(agent.Accepted() && genuine.Accepted() && flooder.Accepted());
    // 32 MB at an agent that reads none of it: far past the agent's queue, were it let through.
    const std::string chunk = Noise(16000, 7);
    for (int i = 0; i < 2000 && flooder.Send_Message(Agent, chunk, 42); ++i)
        continue;
    EXPECT_TRUE(flooder.Wire().Closed_By_Peer());
    EXPECT_TRUE(Log_Has("dropped: beyond its relay allowance"));
    EXPECT_TRUE(Log_Has("flooding the relay: \"" + Wide_To_Utf8(Attacker) + "\""));
    Expect_Catalog_Works();
    Expect_Memory_Below(128);

    // The agent is still there: past the flood's first second, the genuine customer's hello.
    const std::string hello = Hello_Record(Wide_To_Utf8(Victim));
    ASSERT_TRUE(genuine.Send_Message(Agent, hello, 110));
    std::string next;
    for (int i = 0; i < 100 && next != "110:" + hello; ++i)
        next = Next(agent);
    EXPECT_EQ(next, "110:" + hello);
}

TEST_F(Attack_Relay_Test, ASessionsFramesPassAt16MegabytesAnd2500MessagesASecond)
{
    const auto session = Start_Session();
    constexpr int Frames = 4000;
    const std::string frame = Noise(6711, 9);
    int arrived = 0;
    std::thread reader([&] {
        std::string content;
        uint8_t type = 0;
        while (arrived < Frames && session->viewer->Receive_Message(content, type))
            arrived += content == frame && type == 113 ? 1 : 0;
    });
    // 25 frames every 10 ms: 2,500 frames and 16.8 MB a second, for 1.6 seconds.
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < Frames; ++i) {
        if (i % 25 == 0)
            std::this_thread::sleep_until(begin + std::chrono::milliseconds(i / 25 * 10));
        ASSERT_TRUE(session->stream->Send_Message(Viewer, frame, 113));
    }
    reader.join();
    EXPECT_EQ(arrived, Frames);
    EXPECT_EQ(Log().find("beyond its relay allowance"), std::string::npos);
}

}  // namespace
