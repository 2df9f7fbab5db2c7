// Eavesdropping through the relay and forged messages. A customer has the built-in keys and the
// support folder's public profile; with them it may not log in under an agent's name or a
// connected customer's, hears nothing in the supervisor's folder, and cannot send the server's
// own message type, a control record in someone else's name, or input to another customer.
// Each check ends on a positive sentinel: the next genuine message is exactly the first to arrive.

#include "attack/Attack_Fixture.h"
#include "e2e/Control_Records.h"

namespace {

const std::u16string Supervisor = u"ORV Supervisor";
const std::u16string Agents = u"ORV Agents";
const std::u16string Agent = u"kvmControl_Alpha";
const std::u16string Victim = u"kvmRemote_0101_10:00:00";
const std::u16string Attacker = u"kvmRemote_0101_10:00:09";

struct Login_Case {
    const char* what;
    std::u16string folder, user;
    std::string answer;
};

class Attack_Relay_Test : public Attack_Test {
protected:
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

}  // namespace
