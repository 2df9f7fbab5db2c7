// Login connections: the decline words under the administrator's policy, keep-alive and logout,
// the message relay within and across folders, and the goodbye message at shutdown.

#include "server/Server_Fixture.h"

#include "client/Built_In_Identity.h"
#include "platform/Date_Time.h"
#include "support/Wait_Until.h"


namespace {

class Login_Test : public Server_Test {
protected:
    // Every login test starts the server with default settings before its body runs.
    Login_Test() { Start(); }

    std::unique_ptr<Login_Client> Log_In(const std::u16string& user, const std::u16string& folder = Test_Folder)
    {
        auto client = std::make_unique<Login_Client>(Port(), folder, Key(folder), user);
        // EXPECT, not ASSERT, because this helper returns a value; a declined client is still
        // returned so the test can read its answer.
        EXPECT_TRUE(client->Accepted()) << client->Answer();
        return client;
    }

    // Waits until the registry holds this many logins (a logout is noticed asynchronously).
    bool Logins_Become(size_t count)
    {
        // Polls, because the registry only drops a login once the server has noticed its
        // connection closing.
        return Wait_Until([&] { return Server().Registry().Count() == count; });
    }
};

TEST_F(Login_Test, AcceptedLoginGetsTheServersClock)
{
    // The server runs in this process on the same clock, so its time must fall between the two
    // readings taken around the login.
    const TDateTime before = Now_UTC();
    auto client = Log_In(u"tester");
    const TDateTime after = Now_UTC();
    EXPECT_GE(client->Server_Time(), before);
    EXPECT_LE(client->Server_Time(), after);
    EXPECT_TRUE(Log_Has("login \"tester\" in \"Test Folder\""));
}

TEST_F(Login_Test, PolicyDecidesTheAnswerAndChangesTakeEffectAtTheNextLogin)
{
    struct Case {
        const char* what;
        std::string key, value;
        Extended clock_offset_days;
        std::string expected;
    };
    // With a 60-minute tolerance, a clock two hours off is declined without an answer word, so the
    // expected answer is empty. Half an hour off is accepted. A tolerance of 0 turns the check
    // off, so even a clock 30 days off is accepted.
    const Case cases[] = {
        {"suspended user", "suspend", "Tester", 0, "Suspnd"},
        {"clock two hours off", "clock_tolerance_minutes", "60", 2.0L / 24, ""},
        {"clock within tolerance", "clock_tolerance_minutes", "60", 0.5L / 24, "ORV_OK"},
        {"clock not checked", "clock_tolerance_minutes", "0", 30, "ORV_OK"},
    };
    for (const Case& c : cases) {
        // The ini is reset to the default text before each case, so one case's policy (such as the
        // suspended user) does not carry into the next; no restart is needed for the change to
        // apply.
        TqIni_File fresh;
        fresh.Parse(TqServer_Settings::Default_Text());
        ASSERT_TRUE(fresh.Save(Data().Ini_Path().string()));
        // The suspended name is "Tester" while the login is "tester", so the suspension check
        // ignores case.
        Set_Policy(c.key, c.value);
        Login_Client client(Port(), Test_Folder, Key(Test_Folder), u"tester", c.clock_offset_days);
        EXPECT_EQ(client.Answer(), c.expected) << c.what;
        if (c.expected.empty()) {
            EXPECT_TRUE(client.Wire().Closed_By_Peer()) << c.what;
        }
    }
}

TEST_F(Login_Test, SingleLoginDeclinesASecondConnectionOfTheSameUserAndFolder)
{
    auto first = Log_In(u"agent");
    // Before single_login is turned on, a second connection of the same user is accepted.
    Login_Client allowed(Port(), Test_Folder, Key(Test_Folder), u"agent");
    EXPECT_EQ(allowed.Answer(), "ORV_OK");
    Set_Policy("single_login", "on");
    // "AGENT" is declined as the same user as "agent", so names are compared ignoring case.
    Login_Client declined(Port(), Test_Folder, Key(Test_Folder), u"AGENT");
    EXPECT_EQ(declined.Answer(), "AlrCon");
    // The same name in another folder is another user.
    Login_Client elsewhere(Port(), Other_Folder, Key(Other_Folder), u"agent");
    EXPECT_EQ(elsewhere.Answer(), "ORV_OK");
}

TEST_F(Login_Test, WrongKeyOrShortNameIsAnsweredBySilence)
{
    // Silence is the server closing the connection without a word, while it goes on answering
    // a valid login.
    Login_Client wrong_key(Port(), Test_Folder, Key(Other_Folder), u"tester");
    EXPECT_EQ(wrong_key.Answer(), "");
    EXPECT_TRUE(wrong_key.Wire().Closed_By_Peer());
    // A one-character user name is answered the same way as a wrong key.
    Login_Client short_name(Port(), Test_Folder, Key(Test_Folder), u"t");
    EXPECT_EQ(short_name.Answer(), "");
    EXPECT_TRUE(short_name.Wire().Closed_By_Peer());
    // The server keeps answering valid logins after the two silent closes.
    EXPECT_TRUE(Log_In(u"tester")->Accepted());
    EXPECT_TRUE(Log_Has("wrong session key"));
}

TEST_F(Login_Test, KeepAliveIsAnsweredAndLogoutEndsTheLogin)
{
    auto client = Log_In(u"tester");
    ASSERT_TRUE(Logins_Become(1));
    // The keep-alive question is answered with the 4-byte answer word on the same connection.
    client->Wire().Send(Keep_Alive_Question);
    EXPECT_EQ(client->Wire().Read(4), Keep_Alive_Answer);
    client->Wire().Send(Logout_Word);
    EXPECT_TRUE(client->Wire().Closed_By_Peer());
    EXPECT_TRUE(Logins_Become(0));
}

TEST_F(Login_Test, MessagesReachEveryConnectionOfTheRecipient)
{
    // The sender's name alone shows its messages go to the named recipient and nowhere else.
    auto sender = Log_In(u"kvmRemote_0101_10:00:00");
    auto first = Log_In(u"kvmControl_Alpha");
    // The same user as the line above in other case: a message to "kvmControl_Alpha" reaches both
    // connections.
    auto second = Log_In(u"KVMCONTROL_ALPHA");
    auto bystander = Log_In(u"kvmControl_Beta");
    // The content holds an embedded NUL and is 11 bytes long, which checks that the relay does not
    // cut texts at a zero byte.
    ASSERT_TRUE(sender->Send_Message(u"kvmControl_Alpha", std::string("hello\0agent", 11), 116));
    for (Login_Client* recipient : {first.get(), second.get()}) {
        std::string content;
        uint8_t type = 0;
        ASSERT_TRUE(recipient->Receive_Message(content, type));
        EXPECT_EQ(content, std::string("hello\0agent", 11));
        EXPECT_EQ(type, 116);
    }
    // The bystander's next message is the one sent to it after: the first never reached it.
    ASSERT_TRUE(sender->Send_Message(u"kvmControl_Beta", "for beta", 111));
    std::string content;
    uint8_t type = 0;
    // If the first message had leaked to the bystander, it would be read here instead of "for
    // beta".
    ASSERT_TRUE(bystander->Receive_Message(content, type));
    EXPECT_EQ(content, "for beta");
}

TEST_F(Login_Test, MessagesAcrossFoldersAreEncipheredForTheRecipient)
{
    // Messages cross folders only inside a relay group.
    TqIni_File ini;
    ini.Load(Data().Ini_Path().string());
    std::string problem;
    // Puts both folders in a relay group named "pair" and saves the ini before either login, so
    // the relay applies to these connections.
    ASSERT_TRUE(TqAccess_Rules::Set_Group(ini, u"pair", {Test_Folder, Other_Folder}, problem));
    ASSERT_TRUE(ini.Save(Data().Ini_Path().string()));
    auto sender = Log_In(u"customer", Test_Folder);
    auto agent = Log_In(u"agent", Other_Folder);
    // 16383 bytes of content, a message just under 16 KiB.
    const std::string frame(16384 - 1, 'F');
    ASSERT_TRUE(sender->Send_Message(u"agent", frame, 113));
    std::string content;
    uint8_t type = 0;
    ASSERT_TRUE(agent->Receive_Message(content, type));
    EXPECT_EQ(content, frame);
    EXPECT_EQ(type, 113);
}

TEST_F(Login_Test, MessagesToNobodyOrWithAWrongChecksumAreDropped)
{
    auto sender = Log_In(u"sender");
    auto recipient = Log_In(u"recipient");
    // Sending to a user who is not logged in still succeeds at the socket; the server drops it.
    EXPECT_TRUE(sender->Send_Message(u"nobody here", "lost", 1));
    std::string broken = Build_Message_From_Client(u"recipient", Seal_Message("bad", 1, sender->Key()));
    // Flipping the low bit of the last byte corrupts the sealed payload, so its checksum no longer
    // matches.
    broken.back() = char(broken.back() ^ 1);
    EXPECT_TRUE(sender->Wire().Send(broken));
    EXPECT_TRUE(sender->Send_Message(u"recipient", "good", 2));
    std::string content;
    uint8_t type = 0;
    // The first message the recipient reads is "good", so both earlier messages were dropped.
    ASSERT_TRUE(recipient->Receive_Message(content, type));
    EXPECT_EQ(content, "good");
    EXPECT_TRUE(Log_Has("wrong checksum"));
}

TEST_F(Login_Test, ShutdownSaysGoodbyeToEveryLoggedInUser)
{
    auto one = Log_In(u"one", Test_Folder);
    auto two = Log_In(u"two", Other_Folder);
    ASSERT_TRUE(Logins_Become(2));
    // The fixture's Stop shuts the server down; the destructor then finds nothing left to stop.
    Stop();
    for (Login_Client* client : {one.get(), two.get()}) {
        std::string content;
        uint8_t type = 0;
        ASSERT_TRUE(client->Receive_Message(content, type));
        EXPECT_EQ(content, "Server_Shutdown");
        // The goodbye arrives as message type 1, followed by the server closing each connection.
        EXPECT_EQ(type, 1);
        EXPECT_TRUE(client->Wire().Closed_By_Peer());
    }
}

}  // namespace
