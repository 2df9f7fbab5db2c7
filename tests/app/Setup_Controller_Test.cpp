// The setup controller's page flow where no request is made: the menu's odd buttons, the password
// rule, the folder choices and the install progress lines.

#include "app/setup/Install_Folders.h"
#include "app/setup/Setup_Controller.h"
#include "client/TqDB_Client.h"
#include "support/Env_Scope.h"
#include "support/Recording_Setup_View.h"
#include "support/Temp_Folder.h"

#include "platform/Paths.h"

#include <gtest/gtest.h>

namespace {

using Names = std::vector<std::u16string>;
using State = TSetup_Line_State;

class Setup_Controller_Test : public ::testing::Test {
protected:
    Setup_Controller_Test()
    {
        // These paths are set in the body, after every member is built; folders worked out later
        // in each test, such as the install folder choices and the cache, land under the temp
        // folder.
        env_.Set("HOME", temp_.Path().string());
        env_.Set("XDG_CONFIG_HOME", (temp_.Path() / "config").string());
        env_.Set("XDG_DATA_HOME", (temp_.Path() / "data").string());
    }

    Temp_Folder temp_;
    Env_Scope env_;
    TqDB_Client client_;
    Recording_Setup_View view_;
    // The controller is built from client_ and view_, which are declared above it and so exist
    // before it and are destroyed after it.
    TSetup_Controller setup_{client_, view_};
};

TEST_F(Setup_Controller_Test, TheMenuOpensPagesAndAnUnknownButtonReturnsToTheStart)
{
    int support = 0;
    setup_.Open_Support = [&] { ++support; };
    // The capitalised name still reaches the support action, so the menu match ignores case; the
    // support button counts as category and down-button 6.
    setup_.Menu_Click(u"Get_Technical_Support");
    EXPECT_EQ(support, 1);
    EXPECT_EQ(setup_.Category(), 6);
    EXPECT_EQ(view_.Menu_Down, 6);
    setup_.Menu_Click(u"custom_made_applications");
    EXPECT_EQ(view_.Pages, (Names{u"password"}));
    EXPECT_EQ(view_.Menu_Down, 4);
    // "zelto" names no button, so it is treated as unknown: the start page opens, category drops
    // to 0 and no menu button stays down.
    setup_.Menu_Click(u"zelto");
    EXPECT_EQ(view_.Pages, (Names{u"password", u"step0"}));
    EXPECT_EQ(setup_.Category(), 0);
    EXPECT_EQ(view_.Menu_Down, 0);
    // Without a catalog category there is nothing to load.
    EXPECT_FALSE(setup_.Load_Catalog());
    EXPECT_EQ(view_.Page(), u"step0");
    EXPECT_TRUE(view_.Errors.empty());
}

TEST_F(Setup_Controller_Test, APasswordNeedsFourCharactersOfTheTenThatCount)
{
    setup_.Menu_Click(u"custom_made_applications");
    // Empty, three letters and three spaces are each refused with one status error, yet Password()
    // still holds what was typed and the page stays on password.
    for (const std::u16string typed : {u"", u"abc", u"   "}) {
        EXPECT_FALSE(setup_.Password_Continue(typed));
        EXPECT_EQ(setup_.Password(), typed);
    }
    EXPECT_EQ(view_.Errors, Names(3, u"Password cannot be shorter then 4 letters / digits."));
    EXPECT_EQ(view_.Pages, (Names{u"password"}));
}

TEST_F(Setup_Controller_Test, TheFolderChoicesFillTheFolderAndTheDownloadsReleaseTheShortcuts)
{
    // With no menu click first, the install page opens on the user folder choice with install
    // enabled.
    setup_.Open_Install_Page();
    EXPECT_EQ(view_.Page(), u"install");
    EXPECT_TRUE(view_.Install_Enabled);
    EXPECT_EQ(setup_.Options().Folder, Install_Folder_Choice(u"user_folder"));
    EXPECT_EQ(setup_.Options().Folder_Choice, u"user_folder");
    // Desktop is set first so the check shows that the downloads choice clears it as well as Menu.
    setup_.Options().Desktop = true;
    setup_.Folder_Choice_Click(u"downloads_folder");
    EXPECT_EQ(setup_.Options().Folder, Install_Folder_Choice(u"downloads_folder"));
    EXPECT_FALSE(setup_.Options().Desktop);
    EXPECT_FALSE(setup_.Options().Menu);
    // A picked folder keeps the downloads choice pressed, and releases the other two.
    setup_.Folder_Picked(u"/srv/apps");
    EXPECT_EQ(setup_.Options().Folder, Add_Backslash(u"/srv/apps"));
    EXPECT_EQ(setup_.Options().Folder_Choice, u"downloads_folder");
    // After program_files, picking a folder clears the choice to empty even when the path equals
    // the earlier pick; an unknown choice leaves the folder as it was.
    setup_.Folder_Choice_Click(u"program_files");
    setup_.Folder_Picked(Add_Backslash(u"/srv/apps"));
    EXPECT_EQ(setup_.Options().Folder_Choice, u"");
    setup_.Folder_Choice_Click(u"no_such_choice");
    EXPECT_EQ(setup_.Options().Folder, Add_Backslash(u"/srv/apps"));
}

TEST_F(Setup_Controller_Test, ProgressLinesAreDoneRunningOrWaiting)
{
    // For step n, lines before n are Done, line n Running and later lines Waiting; for example
    // step 3 gives Done, Done, Running, Waiting, and step 5, past the last line, marks all four
    // Done.
    struct Case {
        int step;
        State states[4];
    };
    const Case cases[] = {{0, {State::Waiting, State::Waiting, State::Waiting, State::Waiting}},
                          {1, {State::Running, State::Waiting, State::Waiting, State::Waiting}},
                          {3, {State::Done, State::Done, State::Running, State::Waiting}},
                          {5, {State::Done, State::Done, State::Done, State::Done}}};
    for (const Case& c : cases) {
        setup_.Set_Install_Progress(c.step);
        // Index 0 of the view's lines is the heading, so the four progress lines are 1 to 4.
        for (int line = 1; line <= 4; ++line)
            EXPECT_EQ(view_.States[line], c.states[line - 1]) << c.step << " " << line;
    }
    EXPECT_EQ(view_.Lines[0], u"Installation Progress:");
    EXPECT_EQ(view_.Lines[4], u"4. Creating shortcuts group.");
}

TEST_F(Setup_Controller_Test, AnInstallationOfNothingReturnsToTheStartAndLeavesNoCache)
{
    // With no row checked the call still succeeds, returns to the start page, takes no lock and
    // makes no cache folder.
    EXPECT_TRUE(setup_.Install_Checked_Applications());
    EXPECT_EQ(view_.Page(), u"step0");
    EXPECT_EQ(view_.Locks, 0);
    EXPECT_FALSE(std::filesystem::exists(temp_.Path() / "data" / "ORV_Cache" / "NO_ID"));
}

}  // namespace

TEST_F(Setup_Controller_Test, NamesThatGiveNoFolderNameAreRefusedBeforeAnythingIsFetched)
{
    setup_.Folder_Picked(From_Os_Path((temp_.Path() / "Programs").string()));
    for (const std::u16string name : {u"..", u".", u"<b></b>", u"\"*\""}) {
        // Boxes are cleared each round so each expectation sees only this name's message.
        view_.Boxes.clear();
        TqPrvTable& catalog = setup_.Catalog();
        catalog.SetField(u"Application Name", 0, name);
        // Setting the check flag on row 0 ticks it, as a click on its box would.
        catalog.SetCFlag(catalog.Get_Field_Index(u"Application Name", false), 0, true);
        EXPECT_FALSE(setup_.Install_Checked_Applications());
        EXPECT_EQ(view_.Boxes, Names{u"ERROR: The application name \"" + name +
                                     u"\" cannot be installed: it gives no folder name"});
        // An empty page means the refusal happens before any page is opened.
        EXPECT_EQ(view_.Page(), u"");
    }
    // Nothing was made outside the chosen folder, nor the folder itself.
    EXPECT_FALSE(std::filesystem::exists(temp_.Path() / "Programs"));
}
