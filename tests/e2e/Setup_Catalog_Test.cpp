// The setup controller's catalog against the real server: every menu category lists exactly its
// rows, sorted by category value and name; the password page's rule; the continue button follows the
// check boxes; the agreement leads to the install page or back to the start.

#include "e2e/Setup_Fixture.h"

#include "app/setup/Catalog_Categories.h"
#include "app/setup/Setup_Startup.h"
#include "data/App_Schema.h"
#include "data/TqScm.h"
#include "data/TqScmField.h"
#include "platform/Paths.h"
#include "platform/Unicode.h"

namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::u16string>;

const std::u16string Listing_Help =
    u"<size=10>Please check the green boxes next to the applications you wish to install, from this catalog:";
const std::u16string Empty_Help = u"At the moment, There are NO available applications on this catalog.";

struct Menu_Case {
    std::u16string button;
    Names listed;
};

class Setup_Menu_Test : public Setup_Test, public ::testing::WithParamInterface<Menu_Case> {};

TEST_P(Setup_Menu_Test, EachPublicCategoryListsExactlyItsRows)
{
    setup_->Menu_Click(GetParam().button);
    EXPECT_EQ(view_.Page(), u"catalog");
    EXPECT_EQ(view_.Menu_Down, Menu_Category(GetParam().button));
    EXPECT_EQ(Listed(), GetParam().listed);
    EXPECT_TRUE(view_.Errors.empty()) << Wide_To_Utf8(view_.Errors.at(0));
    EXPECT_FALSE(view_.Continue_Enabled);
    EXPECT_EQ(view_.Help, Listing_Help);
    EXPECT_EQ(view_.About, setup_->Catalog().GetField(u"About this Application", 0));
}

INSTANTIATE_TEST_SUITE_P(Menu, Setup_Menu_Test,
                         ::testing::Values(Menu_Case{u"zelto_rap", {u"ORV Hello"}},
                                           Menu_Case{u"ZELTO_MEDIA", {u"ORV Media Probe", u"ORV Media Server Check"}},
                                           Menu_Case{u"server_side", {u"ORV Clock"}},
                                           Menu_Case{u"freeware_tools", {u"ORV Disk Report"}}));

class Setup_Catalog_Test : public Setup_Test {
protected:
    void Publish(const std::string& name, int category, const std::string& password = {})
    {
        const fs::path from = temp_.Path() / "sources" / name;
        fs::create_directories(from);
        Write_File(from / "run.sh", "#!/bin/sh\necho " + name + "\n");
        std::vector<std::string> words{"--name", name, "--category", std::to_string(category), "--from",
                                       from.string()};
        if (!password.empty())
            words.insert(words.end(), {"--password", password});
        ASSERT_TRUE(Admin({"publish"}, words));
    }
};

TEST_F(Setup_Catalog_Test, RowsSortByValueThenNameAndHiddenRowsStayOut)
{
    Publish("Zed Media", 4);
    Publish("Aa Media Patch", 8);
    Publish("Ab Plug", 9, "orv-demo");
    setup_->Menu_Click(u"zelto_media");
    EXPECT_EQ(Listed(), (Names{u"ORV Media Probe", u"Zed Media", u"ORV Media Server Check"}));
    // The custom category: values 3, 7 and 9 with the password, by value before name.
    setup_->Menu_Click(u"custom_made_applications");
    ASSERT_TRUE(setup_->Password_Continue(u"orv-demo"));
    EXPECT_EQ(Listed(), (Names{u"ORV Custom Report", u"ORV Text Viewer", u"Ab Plug"}));
}

TEST_F(Setup_Catalog_Test, ThePasswordPageRefusesShortPasswordsAndListsOnlyTheRightOnesRows)
{
    setup_->Menu_Click(u"custom_made_applications");
    EXPECT_EQ(view_.Page(), u"password");
    EXPECT_EQ(view_.Menu_Down, 4);
    EXPECT_FALSE(setup_->Password_Continue(u"orv"));
    EXPECT_EQ(view_.Page(), u"password");
    EXPECT_EQ(view_.Errors, (Names{u"Password cannot be shorter then 4 letters / digits."}));

    ASSERT_TRUE(setup_->Password_Continue(u"orv-demo"));
    EXPECT_EQ(view_.Page(), u"catalog");
    EXPECT_EQ(Listed(), (Names{u"ORV Custom Report", u"ORV Text Viewer"}));

    // A wrong password is an empty catalog that says so, as is one cut to the edit's ten characters.
    ASSERT_TRUE(setup_->Password_Continue(u"orv-"));
    EXPECT_EQ(Listed(), Names{});
    EXPECT_EQ(view_.Help, No_Applications_For_Password);
    EXPECT_EQ(view_.About, u"");
    ASSERT_TRUE(setup_->Password_Continue(u"orv-demo-and-more"));
    EXPECT_EQ(setup_->Password(), u"orv-demo-a");
    EXPECT_EQ(Listed(), Names{});
    EXPECT_EQ(view_.Help, No_Applications_For_Password);
    EXPECT_EQ(view_.Errors.size(), 1u);
}

TEST_F(Setup_Catalog_Test, ContinueFollowsTheChecksAndTheAgreementLeadsOnOrBack)
{
    setup_->Menu_Click(u"zelto_media");
    EXPECT_FALSE(setup_->Catalog_Continue());
    EXPECT_EQ(view_.Page(), u"catalog");
    setup_->Check_Row(1, true);
    EXPECT_TRUE(view_.Continue_Enabled);
    setup_->Check_Row(0, true);
    setup_->Check_Row(1, false);
    EXPECT_TRUE(view_.Continue_Enabled);
    setup_->Check_Row(0, false);
    EXPECT_FALSE(view_.Continue_Enabled);
    setup_->Check_Row(0, true);
    setup_->Row_Changed(1);
    EXPECT_EQ(view_.About, u"<b>ORV Media Server Check</b><br>Tells whether a media port answers.");

    ASSERT_TRUE(setup_->Catalog_Continue());
    EXPECT_EQ(view_.Page(), u"agreement");
    setup_->Agreement_Click(u"cancel");
    EXPECT_EQ(view_.Page(), u"step0");
    EXPECT_EQ(view_.Menu_Down, 0);
    EXPECT_EQ(setup_->Category(), 0);

    // A reload clears the checks and disables continue again.
    setup_->Menu_Click(u"zelto_media");
    EXPECT_FALSE(view_.Continue_Enabled);
    EXPECT_FALSE(setup_->Any_Row_Checked());
    setup_->Check_Row(0, true);
    ASSERT_TRUE(setup_->Catalog_Continue());
    setup_->Agreement_Click(u"continue");
    EXPECT_EQ(view_.Page(), u"install");
    EXPECT_TRUE(view_.Install_Enabled);
    EXPECT_EQ(setup_->Options().Folder, From_Os_Path(Home().string()) + u"/ORV Software/");
    EXPECT_EQ(view_.Lines[0], u"Installation Progress:");
    EXPECT_EQ(view_.Lines[1], u"1. Creating Target Folder...");
}

TEST_F(Setup_Catalog_Test, AnUnknownMenuButtonReturnsToTheStartWithoutAQuery)
{
    setup_->Menu_Click(u"zelto_rap");
    ASSERT_EQ(Listed(), Names{u"ORV Hello"});
    Kill_Server();
    setup_->Menu_Click(u"no_such_button");
    EXPECT_EQ(view_.Page(), u"step0");
    EXPECT_EQ(setup_->Category(), 0);
    EXPECT_EQ(view_.Menu_Down, 0);
    // Nothing was asked of the stopped server, and the rows stay until the next load.
    EXPECT_TRUE(view_.Errors.empty());
    EXPECT_EQ(Listed(), Names{u"ORV Hello"});
    // A category that does ask shows the page all the same, empty, with the client's error.
    setup_->Menu_Click(u"server_side");
    EXPECT_EQ(view_.Page(), u"catalog");
    EXPECT_EQ(Listed(), Names{});
    ASSERT_FALSE(view_.Errors.empty());
    EXPECT_NE(view_.Errors[0].find(u"DB ERROR"), std::u16string::npos);
}

}  // namespace

namespace {

TEST_F(Setup_Catalog_Test, StartUpRenamesTheVersionColumnWiresTheSinkAndLogsIn)
{
    // A support profile left behind by an earlier run is deleted.
    const std::u16string stale = Kvm_Profile_Filename();
    Write_File(Os_Path(stale), "stale profile");
    TqScm schema(nullptr);
    Define_App_Schema(schema);
    TqDB_Client client;
    std::vector<std::u16string> notes;
    const auto sink = [&](TqTable_Statusbar_Msg_Purpose, const std::u16string& note, double, double,
                          const std::u16string&) { notes.push_back(note); };
    ASSERT_TRUE(Run_Setup_Startup({&client, &schema, sink}));
    EXPECT_FALSE(fs::exists(Os_Path(stale)));
    EXPECT_EQ(schema.FindField(App_Updates_Table, u"Lastest Update")->VisualName(), u"Version");
    EXPECT_FALSE(notes.empty());
    // The client reports to the sink from now on.
    client.Post_Status(u"a line of the client");
    EXPECT_EQ(notes.back(), u"a line of the client");
}

}  // namespace
