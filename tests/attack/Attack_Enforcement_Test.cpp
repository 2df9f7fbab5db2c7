// Enforcement beyond the login: a suspended user is disconnected and refused in request batches
// (of any folder, the public one too) and large-file frames (public-read and drop-box ones too),
// and login bytes overheard and sent again are declined.

#include "attack/Attack_Fixture.h"

#include "platform/Date_Time.h"
#include "server/wire/TqLarge_File_Handler.h"

namespace {

// Checks that suspending a user is enforced after login, and that a captured login is refused when
// sent again. Each test logs users in through the fixture, runs the admin tool, then probes the
// server with raw request batches and large-file frames, checking the answer words, error texts
// and log. Batch_Error and Download_Word each build one probe under a chosen user name, so a
// suspended name and a unsuspended one can be compared on the same folder.
class Attack_Enforcement_Test : public Attack_Test {
protected:
    // A batch of E2E Folder under a user name (what a request carries): the server's error text.
    std::u16string Batch_Error(const std::u16string& user, const std::u16string& folder = E2e_Folder)
    {
        Request_Writer request(user);
        request.Request(u"Get Online Users List");
        request.Text("PsKey", u"");
        request.End_Request();
        Answer_Reader answer;
        // The batch itself must run even for a suspended user; the refusal arrives as the answer's
        // error text, which is what the caller compares.
        EXPECT_TRUE(Run_Raw_Batch(Port(), request, answer, folder, Key_Of(folder)));
        return answer.Error;
    }
    std::string Download_Word(const std::u16string& user)
    {
        return Large_File_Word(TqLarge_File_Head{Large_File_Download, E2e_Folder, 0, 0, 0, Now_UTC(), 0, 0, 0, user,
                                                 u"Secrets", u"secret.txt"});
    }
};

TEST_F(Attack_Enforcement_Test, ASuspendedUserIsDisconnectedAndRefusedEverywhere)
{
    Admin({"files", "add"}, {"E2E Folder", "Secrets"});
    Put("E2E Folder", "Secrets", "secret.txt", "private");
    auto suspect = Logged_In(E2e_Profile, u"e2e-suspect");
    auto other = Logged_In(E2e_Profile, u"e2e-other");
    int disconnected = 0;
    suspect->Server_DisConnected = [&disconnected](TComponent*) { ++disconnected; };
    // The same download is allowed before the suspension, so a later refusal can only come from
    // the suspension.
    ASSERT_EQ(Download_Word(u"e2e-suspect"), Large_File_Follows);

    ASSERT_TRUE(Admin({"user", "suspend"}, {"e2e-suspect"}));
    // The suspect's live session must be closed within 15 seconds; the disconnect callback's
    // counter shows it.
    EXPECT_TRUE(Run_Loop_Until([&] { return disconnected > 0; }, 15000));
    EXPECT_TRUE(Log_Has("closed: \"e2e-suspect\" is suspended"));
    EXPECT_EQ(Batch_Error(u"e2e-suspect"), u"\"e2e-suspect\" is suspended");
    EXPECT_EQ(Download_Word(u"e2e-suspect"), Large_File_Refused);

    // A second user logged in with the same profile is unaffected, so the suspension goes by user
    // name.
    EXPECT_EQ(Batch_Error(u"e2e-other"), u"");
    EXPECT_EQ(Download_Word(u"e2e-other"), Large_File_Follows);

    // Where anyone may go, the suspended name may not.
    const std::u16string supervisor = u"ORV Supervisor";
    EXPECT_EQ(Batch_Error(u"e2e-suspect", supervisor), u"\"e2e-suspect\" is suspended");
    EXPECT_EQ(Batch_Error(u"e2e-other", supervisor), u"");
    // Both a download from the public profile folder and an upload into Uploads are checked per
    // name: e2e-other gets through, e2e-suspect is refused.
    for (const std::u16string& user : {std::u16string(u"e2e-suspect"), std::u16string(u"e2e-other")}) {
        const bool allowed = user == u"e2e-other";
        EXPECT_EQ(Large_File_Word(TqLarge_File_Head{Large_File_Download, supervisor, 0, 0, 0, Now_UTC(), 0, 0, 0, user,
                                                    u"Connection Profiles", Support_Profile}),
                  allowed ? Large_File_Follows : Large_File_Refused);
        EXPECT_EQ(Upload(supervisor, Uploads, user, "note.txt", "a note"),
                  allowed ? Large_File_Stored : Large_File_Refused);
    }
}

TEST_F(Attack_Enforcement_Test, ReplayedLoginBytesAreDeclinedAndAFreshLoginIsNot)
{
    // Built once with a fixed time, so both connections below send identical bytes.
    const std::string overheard = Build_Login_Exchange(E2e_Folder, Key_Of(E2e_Folder), u"e2e-victim", Now_UTC());
    {
        Wire_Client victim(Port());
        victim.Send(overheard);
        ASSERT_EQ(victim.Read(14).substr(0, 6), Login_Accepted);
        victim.Send(Logout_Word);
        // Logging out ends the first session before the replay, so the replay is refused for its
        // reused bytes rather than for a live duplicate session.
        EXPECT_TRUE(victim.Closed_By_Peer());
    }
    Wire_Client replay(Port());
    replay.Send(overheard);
    // A declined replay gets no answer, so the read returns an empty string.
    EXPECT_EQ(replay.Read(6), "");
    EXPECT_TRUE(Log_Has("a replayed login"));

    // A new exchange with a fresh time is accepted for the same user and key.
    Login_Client fresh(Port(), E2e_Folder, Key_Of(E2e_Folder), u"e2e-victim");
    EXPECT_TRUE(fresh.Accepted());
}

}  // namespace
