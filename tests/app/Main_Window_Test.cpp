// orv-setup's main window on the headless host: its size and bands, the menu as one radio group,
// the pages by name, continue enabled exactly when a catalog row is checked, the system close
// refused, and the closing sequence's clean-up before the application ends. The supervisor is a
// port that refuses connections, so the start-up's login fails as it does without a network.
// Each page is written to build/gallery/app-*.png.

#include "app/setup/Install_Folders.h"
#include "app/Fake_Desktop.h"
#include "app/main/TMain.h"
#include "app/main/TSession_Bar.h"
#include "app/remote/Kvm_Records.h"
#include "app/remote/Tkvm_Customer.h"
#include "app/support/TSupport_Page.h"
#include "client/Connection_Settings.h"
#include "client/TqDB_Client.h"
#include "platform/File_Dialogs.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Switches.h"
#include "platform/TqApplication.h"
#include "platform/TqBmpIcon.h"
#include "platform/Unicode.h"
#include "platform/os/Program_Version.h"
#include "platform/os/Startup_Checks.h"
#include "support/Capture_Message_Boxes.h"
#include "support/Child_Process.h"
#include "support/Env_Scope.h"
#include "support/Message_Pump.h"
#include "support/Refusing_Port.h"
#include "support/Settings_Guard.h"
#include "support/Temp_Folder.h"
#include "ui/buttons/TqButtonsArea.h"
#include "ui/buttons/TqDialogFormTitle.h"
#include "ui/edits/TqEdit.h"
#include "ui/edits/TqSelect.h"
#include "ui/grid/TqDataGrid.h"
#include "ui/host/headless/TqHeadless_Host.h"
#include "ui/pages/TqPageControl.h"
#include "ui/pages/TqStatusBar.h"
#include "ui/pages/TqTitleBar.h"
#include "ui/windows/TCustomForm.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>

namespace fs = std::filesystem;

namespace {

const TqMonitor Screen_Monitor{{0, 0, 1600, 1000}, {0, 0, 1600, 960}, true};

std::string Gallery(const std::string& name)
{
    const char* binary = std::getenv("ORV_BINARY_DIR");
    const fs::path folder = fs::path(binary ? binary : ".") / "gallery";
    fs::create_directories(folder);
    return (folder / name).string();
}

std::vector<bool> Menu_Down(TMain& main)
{
    std::vector<bool> down;
    for (const auto& button : main.Menu_BA->Buttons())
        down.push_back(button->Down());
    return down;
}

// The folder picker as the user answers it: the caption and start folder it was asked with.
struct Folder_Picker : TqFile_Dialog_Host {
    std::u16string Answer;
    std::u16string Asked;
    bool Open_File(const TqOpen_File_Request&, std::vector<std::u16string>&) override { return false; }
    bool Save_File(const TqSave_File_Request&, std::u16string&) override { return false; }
    bool Pick_Folder(std::u16string& folder, std::u16string_view caption, const void*) override
    {
        Asked = std::u16string(caption) + u" @ " + folder;
        folder = Answer;
        return true;
    }
    bool Choose_Color(TColor&) override { return false; }
};

class Main_Window_Test : public ::testing::Test {
protected:
    Main_Window_Test()
    {
        env_.Set("HOME", (temp_.Path() / "home").string());
        env_.Set("XDG_RUNTIME_DIR", temp_.Path().string());
        env_.Set("XDG_DATA_HOME", (temp_.Path() / "data").string());
        env_.Set("XDG_CONFIG_HOME", (temp_.Path() / "config").string());
        fs::create_directories(temp_.Path() / "home");
        Set_Command_Line(u"orv-setup Supervisor=127.0.0.1:" + Utf8_To_Wide(std::to_string(refusing_.Port())));
        host_.Monitor_List = {Screen_Monitor};
        Set_Window_Host(&host_);
        main_ = std::make_unique<TMain>();
        main_->FormCreate({{}, false, [] { return std::make_unique<Fake_Desktop>(); }});
        main_->FormShow();
        Pump_Past_Posted();
    }
    ~Main_Window_Test() override
    {
        main_.reset();
        Set_Window_Host(nullptr);
        Set_Command_Line(u"app_tests");
    }

    // Rows in the catalog table as a query would leave them, shown in the grid.
    void Fill_Catalog(const std::vector<std::u16string>& names)
    {
        TqPrvTable& catalog = main_->Setup().Catalog();
        for (size_t row = 0; row < names.size(); ++row) {
            if (row > 0)
                catalog.Add(true);
            catalog.SetField(u"Application Name", int32_t(row), names[row]);
            catalog.SetField(u"About this Application", int32_t(row), u"<b>" + names[row] + u"</b> does its job.");
            catalog.SetRField(u"Lastest Update", int32_t(row), 1.5L);
        }
        main_->Refresh_Catalog();
    }
    // A click on the check box of a catalog row, where the user clicks it.
    void Click_Check_Box(int32_t row)
    {
        TqDataGrid& grid = *main_->Catalog_DG;
        const TRect cell = grid.Cell_Rect(0, row);
        const TRect at = grid.Form_Rect();
        host_.Click(*main_, {at.Left + cell.Left + TqDataGrid::Icon_Size / 2 + 2,
                             at.Top + cell.Top + cell.Height() / 2});
        Pump_Past_Posted();
    }
    bool Continue_Enabled() const { return main_->Step3_Navigation->Button(u"continue")->Enabled(); }
    // The install page for these catalog rows, all ticked, into the test's "Programs" folder.
    void Open_Install_Page_For(const std::vector<std::u16string>& names)
    {
        main_->Menu_BA->PostClick(u"zelto_rap");
        Pump_Past_Posted();
        Fill_Catalog(names);
        for (size_t row = 0; row < names.size(); ++row)
            Click_Check_Box(int32_t(row));
        main_->Setup().Open_Install_Page();
        main_->Install_Edit->Set_Text(From_Os_Path((temp_.Path() / "Programs").string()));
    }
    // Runs also after each status line of the main client, as the installation reports.
    void On_Client_Status(std::function<void()> also)
    {
        const TqTable_Statusbar_Msg status = main_->Supervisor_Client->rt_SB_Msg_Ptr;
        main_->Supervisor_Client->rt_SB_Msg_Ptr = [status, also](TqTable_Statusbar_Msg_Purpose purpose,
                                                                 const std::u16string& note, double position,
                                                                 double total, const std::u16string& icon) {
            status(purpose, note, position, total, icon);
            also();
        };
    }
    // The picture once the controls' deferred repaints (60 ms timers) have run.
    void Save(const std::string& name)
    {
        Pump_Past_Timer(100);
        EXPECT_TRUE(host_.Save_Png(*main_, Gallery(name)));
    }

    Settings_Guard settings_;
    Temp_Folder temp_;
    Env_Scope env_;
    Refusing_Port refusing_;
    TqHeadless_Host host_;
    TDesign_Time_Icons icons_{nullptr};
    Capture_Message_Boxes boxes_;
    std::unique_ptr<TMain> main_;
};

TEST_F(Main_Window_Test, TheWindowIsBorderless870WideInThreeBandsAndCentred)
{
    TMain& main = *main_;
    EXPECT_EQ(main.BorderStyle(), bsNone);
    EXPECT_EQ(main.Width(), 870);
    EXPECT_EQ(main.Caption(), u"ORV Setup");
    // The bands' heights make the window's, whatever the pages would like; the status bar's text
    // may take a pixel more than its band, which the middle band gives up.
    EXPECT_EQ(main.Layer0->Recommended_Height(), 34 + 450 + 28);
    EXPECT_EQ(main.ClientHeight(), 34 + 450 + 28 + 6);
    EXPECT_EQ(main.DialogTitle->Height(), 34);
    EXPECT_EQ(main.HPC->Top(), 34);
    EXPECT_GE(main.HPC->Height(), 448);
    EXPECT_LE(main.SB->Height(), 30);
    EXPECT_EQ(main.SB->Top() + main.SB->Height(), main.Layer0->Height());
    EXPECT_EQ(main.Menu_Layer->Width(), 210);
    EXPECT_EQ(main.HPC->Left() - main.Menu_Layer->Width(), 10);
    EXPECT_EQ(main.Logo_Image->Height(), 161);
    EXPECT_EQ(main.Logo_Image->Top() + 161, main.Menu_Layer->Height());
    // The title bar's buttons from its right end: close, minimize, a space, the port button.
    const TqButtonItem* close = main.DialogTitle->Button(u"close_application");
    EXPECT_GT(close->Left, main.DialogTitle->Button(u"minimize")->Left);
    EXPECT_GT(main.DialogTitle->Button(u"minimize")->Left, main.DialogTitle->Button(u"port_80")->Left);
    EXPECT_GE(close->Left + close->Width, main.DialogTitle->Width() - 8);
    EXPECT_EQ(main.DialogTitle->Button(u"port_80")->ButtonType(), qe_UpDown);
    // Centred in the work area.
    EXPECT_EQ(main.Left(), (1600 - 870) / 2);
    EXPECT_EQ(main.Top(), (960 - main.Height()) / 2);
    // Pages by name only, starting on the welcome page.
    EXPECT_FALSE(main.HPC->rt_UserInt_Enabled());
    std::vector<std::u16string> pages;
    for (const auto& page : main.HPC->Pages())
        pages.push_back(page->Name());
    EXPECT_EQ(pages, (std::vector<std::u16string>{u"step0", u"password", u"catalog", u"agreement", u"install",
                                                   u"support"}));
    EXPECT_EQ(main.Active_Page(), u"step0");
    EXPECT_EQ(&main.Support_Page(), main.HPC->Pages()[5]->Page());
    // The application's 13 pictures; the version in the third panel; the status bar is the main
    // client's sink, and not the support connection's.
    EXPECT_EQ(main.AppIcons->Icons().Count(), 13);
    EXPECT_EQ(Application_Icons(), main.AppIcons);
    EXPECT_EQ(main.SB->Panels()[2].Text, Program_Version_Text());
    ASSERT_TRUE(main.Supervisor_Client->rt_SB_Msg_Ptr);
    main.Supervisor_Client->rt_SB_Msg_Ptr(qe_Msg, u"from the client", 0, 0, u"");
    EXPECT_EQ(main.SB->Panels()[0].Text, u"from the client");
    EXPECT_FALSE(main.KVM_Client->rt_SB_Msg_Ptr);
    EXPECT_EQ(Application_Status_Bar(), main.SB);
    // Any server client the window owns is found and linked, as the title bar links them.
    auto* another = new TqDB_Client(&main);
    main.SB->Link_Module_Components_To_Myself(&main);
    ASSERT_TRUE(another->rt_SB_Msg_Ptr);
    another->rt_SB_Msg_Ptr(qe_Msg, u"from another client", 0, 0, u"");
    EXPECT_EQ(main.SB->Panels()[0].Text, u"from another client");
    Save("app-step0.png");
}

TEST_F(Main_Window_Test, TheMenuIsOneRadioGroupThatSelectsPagesByName)
{
    TMain& main = *main_;
    struct Step {
        std::u16string button;
        std::u16string page;
        std::vector<bool> down;
    };
    const Step steps[] = {
        {u"zelto_media", u"catalog", {false, true, false, false, false, false}},
        {u"custom_made_applications", u"password", {false, false, false, true, false, false}},
        {u"freeware_tools", u"catalog", {false, false, false, false, true, false}},
        {u"get_technical_support", u"support", {false, false, false, false, false, true}},
        {u"get_technical_support", u"support", {false, false, false, false, false, true}},
        {u"zelto_rap", u"catalog", {true, false, false, false, false, false}},
    };
    for (const Step& step : steps) {
        main.Menu_BA->PostClick(step.button);
        Pump_Past_Posted();
        EXPECT_EQ(main.Active_Page(), step.page) << Wide_To_Utf8(step.button);
        EXPECT_EQ(Menu_Down(main), step.down) << Wide_To_Utf8(step.button);
    }
    // A click of the mouse on the fourth button takes the same path.
    const TqButtonItem& custom = *main.Menu_BA->Button(u"custom_made_applications");
    const TRect area = main.Menu_BA->Form_Rect();
    host_.Click(main, {area.Left + custom.Left + 20, area.Top + custom.Top + 10});
    Pump_Past_Posted();
    EXPECT_EQ(main.Active_Page(), u"password");
    // An unknown name returns to the start with every button released.
    main.Menu_BAStrClick(u"no_such_button");
    EXPECT_EQ(main.Active_Page(), u"step0");
    EXPECT_EQ(Menu_Down(main), std::vector<bool>(6, false));
    EXPECT_EQ(main.Setup().Category(), 0);
}

TEST_F(Main_Window_Test, TheSupportPageRefreshesTheAgentsAsItOpens)
{
    TMain& main = *main_;
    main.Menu_BA->PostClick(u"get_technical_support");
    TSupport_Page& page = *main.Support;
    // The server cannot be reached: the refresh posted by the page ends with nobody to connect to.
    ASSERT_TRUE(Pump_Until([&] { return page.Support_Select->Text() == TSupport_Page::Nobody_Online; }));
    EXPECT_EQ(main.Active_Page(), u"support");
    EXPECT_EQ(page.Support_Help->Caption(), Support_Help_Text);
    EXPECT_FALSE(page.Support_BA->Button(u"connect")->Enabled());
    EXPECT_FALSE(main.Customer()->KVM_Allow_Incoming_Viewers_Flag());
    // The selector repaints on its timer.
    Pump_Past_Timer(100);
    Save("app-support.png");
}

TEST_F(Main_Window_Test, Port80SwitchesThePreferenceAndReloadsTheCatalogOrTheAgents)
{
    TMain& main = *main_;
    struct Port_Guard {
        ~Port_Guard() { Use_Port_80 = false; }
    } guard;
    // It starts released, whatever the switch said.
    EXPECT_FALSE(main.DialogTitle->Button(u"port_80")->Down());
    main.Menu_BA->PostClick(u"zelto_rap");
    Pump_Past_Posted();
    Fill_Catalog({u"ORV Clock"});
    main.DialogTitle->PostClick(u"port_80");
    Pump_Past_Posted();
    EXPECT_TRUE(Use_Port_80);
    // Reloaded: the refusing server leaves the catalog empty.
    EXPECT_TRUE(main.Setup().Catalog().Empty(0));
    Fill_Catalog({u"ORV Clock"});
    Click_Check_Box(0);
    main.Step3_Navigation->PostClick(u"continue");
    Pump_Past_Posted();
    ASSERT_EQ(main.Active_Page(), u"agreement");
    main.DialogTitle->PostClick(u"port_80");
    Pump_Past_Posted();
    EXPECT_FALSE(Use_Port_80);
    EXPECT_EQ(main.Active_Page(), u"agreement");
    EXPECT_FALSE(main.Setup().Catalog().Empty(0));
    // On the support page the agents are asked for again, on the port now chosen.
    main.Menu_BA->PostClick(u"get_technical_support");
    TSupport_Page& page = *main.Support;
    ASSERT_TRUE(Pump_Until([&] { return page.Support_Select->Text() == TSupport_Page::Nobody_Online; }));
    page.Support_Select->Set_Text(u"an agent listed before");
    main.DialogTitle->PostClick(u"port_80");
    Pump_Past_Posted();
    EXPECT_TRUE(Use_Port_80);
    EXPECT_EQ(page.Support_Select->Text(), TSupport_Page::Nobody_Online);
}

TEST_F(Main_Window_Test, ThePasswordPageRefusesShortPasswordsAndTakesEnter)
{
    TMain& main = *main_;
    main.Menu_BA->PostClick(u"custom_made_applications");
    Pump_Past_Posted();
    ASSERT_EQ(main.Active_Page(), u"password");
    EXPECT_EQ(main.Password_Help_Lb->Caption().substr(0, 38), u"<b>Custom Made Applications Setup:</b>");
    main.Password_Edit->SetFocus();
    host_.Type(main, u"abc");
    host_.Press_Key(main, 13);
    Pump_Past_Posted();
    EXPECT_EQ(main.Active_Page(), u"password");
    EXPECT_EQ(main.SB->Panels()[0].Text, u"Password cannot be shorter then 4 letters / digits.");
    EXPECT_EQ(main.Password_Edit->Text(), u"abc");
    Save("app-password.png");
    // The typing goes on in the edit, which selected its text when the focus came back.
    host_.Press_Key(main, 35);
    host_.Type(main, u"d");
    host_.Press_Key(main, 13);
    Pump_Past_Posted();
    EXPECT_EQ(main.Active_Page(), u"catalog");
    EXPECT_EQ(main.Setup().Password(), u"abcd");
    // For review by eye: the catalog of a password the server has no applications for.
    main.Set_Catalog_Help(std::u16string(No_Applications_For_Password));
    Save("app-catalog-wrong-password.png");
}

TEST_F(Main_Window_Test, ContinueIsEnabledExactlyWhenARowIsCheckedAndLeadsToTheInstallPage)
{
    TMain& main = *main_;
    main.Menu_BA->PostClick(u"zelto_rap");
    Pump_Past_Posted();
    ASSERT_EQ(main.Active_Page(), u"catalog");
    Fill_Catalog({u"ORV Clock", u"ORV Hello", u"ORV Notes"});
    EXPECT_FALSE(Continue_Enabled());
    main.Step3_Navigation->PostClick(u"continue");
    Pump_Past_Posted();
    EXPECT_EQ(main.Active_Page(), u"catalog");
    Click_Check_Box(1);
    EXPECT_TRUE(Continue_Enabled());
    Click_Check_Box(2);
    Click_Check_Box(1);
    EXPECT_TRUE(Continue_Enabled());
    Click_Check_Box(2);
    EXPECT_FALSE(Continue_Enabled());
    Click_Check_Box(1);
    // The description follows the current row.
    main.Catalog_DG->Set_Current_Row(1, false);
    Pump_Past_Posted();
    EXPECT_EQ(main.Catalog_About_Lb->Caption(), u"<b>ORV Hello</b> does its job.");
    Save("app-catalog.png");

    main.Step3_Navigation->PostClick(u"continue");
    Pump_Past_Posted();
    EXPECT_EQ(main.Active_Page(), u"agreement");
    Save("app-agreement.png");
    main.Agreement_BA->PostClick(u"continue");
    Pump_Past_Posted();
    ASSERT_EQ(main.Active_Page(), u"install");
    EXPECT_EQ(main.Install_Edit->Text(), Install_Folder_Choice(u"user_folder"));
    EXPECT_TRUE(main.Install_BA3->Button(u"user_folder")->Down());
    EXPECT_TRUE(main.Install_BA2->Button(u"create_standard_menu_shortcuts")->Down());
    EXPECT_FALSE(main.Install_BA2->Button(u"close_kvm")->Visible());
    EXPECT_TRUE(main.Install_BA->Button(u"install")->Enabled());
    EXPECT_EQ(main.Install_Plb[1]->Caption(), u"1. Creating Target Folder...");
    Save("app-install.png");
    // The downloads folder releases both shortcut boxes.
    main.Install_BA3->PostClick(u"downloads_folder");
    Pump_Past_Posted();
    EXPECT_TRUE(main.Install_BA3->Button(u"downloads_folder")->Down());
    EXPECT_FALSE(main.Install_BA3->Button(u"user_folder")->Down());
    EXPECT_FALSE(main.Install_BA2->Button(u"create_standard_menu_shortcuts")->Down());
    // The browse button asks the folder picker, starting at the edit's folder, under the page's title.
    auto picker = std::make_shared<Folder_Picker>();
    picker->Answer = From_Os_Path((temp_.Path() / "Chosen").string());
    Set_File_Dialog_Host(picker);
    const std::u16string downloads = main.Install_Edit->Text();
    fs::create_directories(Os_Path(downloads));
    main.Install_Browse_BA->PostClick(u"browse_for_folder");
    Pump_Past_Posted();
    Set_File_Dialog_Host(nullptr);
    EXPECT_EQ(picker->Asked, main.Install_Title1->Caption() + u" @ " + downloads);
    EXPECT_EQ(main.Install_Edit->Text(), Add_Backslash(picker->Answer));
    EXPECT_TRUE(main.Install_BA3->Button(u"downloads_folder")->Down());
}

TEST_F(Main_Window_Test, AFailedInstallationStaysOnTheInstallPageWithTheMenuUsableAgain)
{
    TMain& main = *main_;
    Open_Install_Page_For({u"ORV Hello"});
    main.Install_BA->PostClick(u"install");
    Pump_Past_Posted();
    // The server refuses: the download fails and the run stops on the install page.
    EXPECT_EQ(main.Active_Page(), u"install");
    EXPECT_FALSE(main.Install_BA->Button(u"install")->Enabled());
    EXPECT_EQ(main.Install_Plb[0]->Caption(), u"Nothing was installed. Not installed: ORV Hello.");
    EXPECT_EQ(main.Install_Plb[1]->Style(), qe_Help);
    EXPECT_EQ(main.Install_Plb[2]->Style(), qe_Help2);
    EXPECT_EQ(main.Install_Plb[3]->Style(), qe_Simple);
    EXPECT_TRUE(main.SB->rt_ErrorFlag);
    EXPECT_TRUE(fs::is_directory(temp_.Path() / "Programs" / "ORV Hello"));
    EXPECT_TRUE(main.Menu_BA->Enabled());
    EXPECT_TRUE(main.DialogTitle->Button(u"close_application")->Enabled());
    Save("app-install-failed.png");
}

TEST_F(Main_Window_Test, TheSystemCloseIsRefusedAndCloseApplicationCleansUpBeforeTheEnd)
{
    TMain& main = *main_;
    main.Close();
    EXPECT_TRUE(main.Visible());
    // A stale profile and a cache with a file in it, as a run leaves them.
    const fs::path profile = Os_Path(main.KVM_Profile_Filename);
    std::ofstream(profile) << "profile";
    const fs::path cache = Os_Path(main.Supervisor_Client->Get_DB_FN(u"", u""));
    fs::create_directories(cache / "Application Updates");
    std::ofstream(cache / "Application Updates" / "ORV Hello.zip") << "zip";
    int ends = 0;
    bool clean_at_end = false;
    main.Terminate_Application = [&] {
        ++ends;
        clean_at_end = !fs::exists(profile) && !fs::exists(cache);
    };
    main.DialogTitle->PostClick(u"close_application");
    Pump_Past_Posted();
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(clean_at_end);
}

TEST_F(Main_Window_Test, TheShortcutBoxesKeepWhatTheUserSetWhateverTheFolder)
{
    TMain& main = *main_;
    Open_Install_Page_For({u"ORV Clock"});
    main.Install_BA2->PostClick(u"create_standard_menu_shortcuts");
    main.Install_BA2->PostClick(u"create_shortcuts_on_desktop");
    Pump_Past_Posted();
    const auto boxes = [&] {
        return std::pair{main.Install_BA2->Button(u"create_shortcuts_on_desktop")->Down(),
                         main.Install_BA2->Button(u"create_standard_menu_shortcuts")->Down()};
    };
    ASSERT_EQ(boxes(), std::pair(true, false));
    auto picker = std::make_shared<Folder_Picker>();
    picker->Answer = From_Os_Path((temp_.Path() / "Chosen").string());
    Set_File_Dialog_Host(picker);
    main.Install_BA3->PostClick(u"program_files");
    Pump_Past_Posted();
    EXPECT_EQ(boxes(), std::pair(true, false));
    main.Install_Browse_BA->PostClick(u"browse_for_folder");
    Pump_Past_Posted();
    Set_File_Dialog_Host(nullptr);
    EXPECT_EQ(main.Install_Edit->Text(), Add_Backslash(picker->Answer));
    EXPECT_EQ(boxes(), std::pair(true, false));
    // Back through the agreement to the page again.
    main.Setup().Open_Install_Page();
    EXPECT_EQ(boxes(), std::pair(true, false));
    EXPECT_TRUE(main.Setup().Options().Desktop);
    EXPECT_FALSE(main.Setup().Options().Menu);
}

// "Terminate" from the server while the installer runs (here: while it reports its download's
// failure) waits until the installation has ended, then closes the program.
TEST_F(Main_Window_Test, ACloseAskedDuringAnInstallationRunsAfterItEnds)
{
    TMain& main = *main_;
    Open_Install_Page_For({u"ORV Hello"});
    bool sent = false;
    On_Client_Status([&] {
        if (main.Setup().Installing() && !sent) {
            sent = true;
            main.Customer()->KVM_ClientNew_Message(Kvm_System_Text, "Terminate");
        }
    });
    int ends = 0;
    bool installing_at_end = true;
    main.Terminate_Application = [&] {
        ++ends;
        installing_at_end = main.Setup().Installing();
    };
    main.Install_BA->PostClick(u"install");
    Pump_Past_Posted();
    Pump_Past_Posted();
    ASSERT_TRUE(sent);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(installing_at_end);
}

// Cancel shows while the installation runs, and stops it before anything is ended or expanded (here
// pressed as the download reports); the title line then says what was not installed.
TEST_F(Main_Window_Test, CancelShowsWhileInstallingAndThePageSaysWhatWasNotInstalled)
{
    TMain& main = *main_;
    Open_Install_Page_For({u"ORV Clock", u"ORV Hello"});
    EXPECT_FALSE(main.Install_Cancel_BA->Visible());
    bool offered = false;
    On_Client_Status([&] {
        if (!main.Setup().Installing() || offered)
            return;
        offered = main.Install_Cancel_BA->Visible() && main.Install_Cancel_BA->Enabled();
        Save("app-install-cancel.png");
        main.Setup().Cancel_Install();
    });
    main.Install_BA->PostClick(u"install");
    Pump_Past_Posted();
    EXPECT_TRUE(offered);
    EXPECT_EQ(boxes_.Texts(), std::vector<std::u16string>{});
    EXPECT_EQ(main.Install_Plb[0]->Caption(), u"Nothing was installed. Not installed: ORV Clock, ORV Hello.");
    EXPECT_EQ(main.SB->Panels()[0].Text, u"The installation was cancelled.");
    EXPECT_FALSE(main.Install_Cancel_BA->Visible());
    EXPECT_TRUE(fs::is_empty(temp_.Path() / "Programs" / "ORV Clock"));
}

// While an agent's session runs, a bar on top of every window names the agent; its Stop ends every
// session and the consent, and the bar goes with them.
TEST_F(Main_Window_Test, ASessionShowsTheStopBarAndStopEndsEverySession)
{
    // Nothing of this machine's desktop is touched.
    env_.Set("XDG_CURRENT_DESKTOP", std::nullopt);
    env_.Set("DISPLAY", std::nullopt);
    TMain& main = *main_;
    Tkvm_Customer& customer = *main.Customer();
    customer.Connect_To_Agent(u"Ann");
    EXPECT_FALSE(main.Session_Bar->Visible());
    customer.KVM_ClientNew_Message(Kvm_Control, Encode_Peer_Request({qe_Session_Start, "kvmControl_Ann", "kvmSession_x"}));
    ASSERT_TRUE(customer.Session(1));
    TSession_Bar& bar = *main.Session_Bar;
    EXPECT_TRUE(bar.Visible());
    EXPECT_EQ(bar.FormStyle(), fsStayOnTop);
    EXPECT_EQ(bar.Agent_Lb->Caption(), u"<b>Ann</b> controls this screen");
    EXPECT_EQ(bar.Top(), Screen_Monitor.Work_Area.Top);
    EXPECT_EQ(bar.Left(), (Screen_Monitor.Work_Area.Width() - TSession_Bar::Bar_Width) / 2);
    Pump_Past_Timer(100);
    EXPECT_TRUE(host_.Save_Png(bar, Gallery("app-session-bar.png")));
    bar.Stop_BA->PostClick(u"stop");
    Pump_Past_Posted();
    EXPECT_FALSE(customer.Session(1));
    EXPECT_FALSE(customer.KVM_Allow_Incoming_Viewers_Flag());
    EXPECT_FALSE(bar.Visible());
}

// A second copy started while this one runs ends at its single-instance check, before it deletes
// anything of the running copy: the support profile it downloaded stays.
TEST_F(Main_Window_Test, ASecondCopyLeavesTheRunningCopysSupportProfileAlone)
{
    if (Folder_Delimiter() != u'/')
        GTEST_SKIP() << "the first copy's lock is held with flock(1), a Linux program (Windows' named mutex "
                        "is checked by the platform tests)";
    const std::string lock = (temp_.Path() / (Os_Path(Instance_Name(Program_Path())) + ".lock")).string();
    Child_Process first_copy({"/usr/bin/flock", "--exclusive", "--nonblock", lock, "sh", "-c", "echo locked; exec cat"});
    ASSERT_EQ(first_copy.Read_Line(), "locked");
    const fs::path profile = Os_Path(main_->KVM_Profile_Filename);
    std::ofstream(profile) << "the running copy's profile";
    EXPECT_EXIT(
        {
            TMain second;
            second.FormCreate({{}, true, [] { return std::make_unique<Fake_Desktop>(); }});
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_TRUE(fs::exists(profile));
    fs::remove(profile);
}

TEST_F(Main_Window_Test, TheSupportSwitchOrAProfileNameOpensTheSupportPageAtStart)
{
    const TSetup_Switches cases[] = {{true, false, u""}, {false, false, u"Office"}};
    for (const TSetup_Switches& switches : cases) {
        main_.reset();
        main_ = std::make_unique<TMain>();
        main_->FormCreate({switches, false, [] { return std::make_unique<Fake_Desktop>(); }});
        main_->FormShow();
        EXPECT_EQ(main_->Active_Page(), u"step0");
        Pump_Past_Posted();
        EXPECT_EQ(main_->Active_Page(), u"support");
        EXPECT_EQ(Menu_Down(*main_), (std::vector<bool>{false, false, false, false, false, true}));
        EXPECT_EQ(main_->KVM_Profile_Name, switches.Profile_Name);
        Save("app-support.png");
    }
}

TEST_F(Main_Window_Test, RightToLeftCaptionsAreDrawnFromTheRight)
{
    Settings().Right_To_Left = true;
    Settings().Application_Language = qe_Hebrew;
    main_.reset();
    main_ = std::make_unique<TMain>();
    main_->FormCreate({{}, false, [] { return std::make_unique<Fake_Desktop>(); }});
    main_->FormShow();
    main_->Welcome_Lb->Set_Caption(u"\u05D1\u05D7\u05E8 \u05D0\u05D7\u05EA "
                                   u"\u05DE\u05D4\u05D0\u05E4\u05E9\u05E8\u05D5\u05D9\u05D5\u05EA");
    main_->Menu_BA->PostClick(u"zelto_rap");
    Pump_Past_Posted();
    ASSERT_EQ(main_->Active_Page(), u"catalog");
    EXPECT_EQ(main_->Catalog_Help_Lb->Caption(),
              u"At the moment, There are NO available applications on this catalog.");
    Fill_Catalog({u"\u05E9\u05E2\u05D5\u05DF ORV", u"ORV Hello"});
    EXPECT_TRUE(main_->Menu_BA->Is_Right_To_Left());
    Save("app-catalog-hebrew.png");
    main_->Back_To_Start();
    Save("app-step0-hebrew.png");
}

}  // namespace
