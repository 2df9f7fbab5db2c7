// orv-setup.exe's window under Wine on the X server of the Wine programs, driven with xdotool against
// the Linux orv-server: the "Freeware Tools" category clicked, an application made for Windows ticked,
// the agreement accepted, the installation run into the Wine user's folder, and the window closed
// with close_application. A twin of the window on the headless host, loaded from the same server,
// tells where each control lies (the layout code is shared). Its pixels are not the window's: the
// twin draws text with Pango, the window with Uniscribe, so a page is known to have come when the
// screen area of a control it replaces stops looking as it did before the click.

#include "app/Fake_Desktop.h"
#include "app/main/TMain.h"
#include "e2e/Child_Program.h"
#include "e2e/E2e_Fixture.h"
#include "e2e/X11_Screen.h"
#include "client/TqDB_Client.h"
#include "platform/Paths.h"
#include "platform/Switches.h"
#include "platform/TqBmpIcon.h"
#include "platform/Unicode.h"
#include "support/Env_Scope.h"
#include "support/Message_Pump.h"
#include "support/Wait_Until.h"
#include "ui/buttons/TqButtonsArea.h"
#include "ui/buttons/TqDialogFormTitle.h"
#include "ui/edits/TqEdit.h"
#include "ui/edits/TqMemo.h"
#include "ui/grid/TqDataGrid.h"
#include "ui/host/headless/TqHeadless_Host.h"
#include "ui/pages/TqPageControl.h"
#include "wine/Wine_Program.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

const std::string Hello = "ORV Win Hello";

class Wine_Setup_Window_Test : public E2e_Test {
protected:
    void SetUp() override
    {
        if (const std::string why = Why_Not_Runnable("ORV_WINDOWS_SETUP", "orv-setup"); !why.empty())
            GTEST_SKIP() << why;
        if (Environment("ORV_WINE_DISPLAY").empty())
            GTEST_SKIP() << "ORV_WINE_DISPLAY unset: run through scripts/windows-tests.sh, which gives Wine its display";
        if (!fs::exists("/usr/bin/xdotool"))
            GTEST_SKIP() << "xdotool is needed (scripts/setup.sh installs it)";
        // Every Wine program of the wineserver shares its display: the screen read and clicked is that one.
        env_.Set("DISPLAY", Environment("ORV_WINE_DISPLAY"));
        env_.Set("XDG_CONFIG_HOME", (temp_.Path() / "config").string());
        env_.Set("XDG_DATA_HOME", (temp_.Path() / "xdg").string());
        screen_ = std::make_unique<X11_Screen>();
        ASSERT_GT(screen_->Width(), 0) << "no X server on " << Environment("ORV_WINE_DISPLAY");

        Publish_Hello();
        Set_Command_Line(u"orv-setup Supervisor=127.0.0.1:" + Utf8_To_Wide(std::to_string(Port())) + u" " +
                         Utf8_To_Wide(Ca_Switch()) + u" SigningKey=" + Utf8_To_Wide(Signing_Key()));
        // The twin centres itself on a screen of the same size as the window's.
        const TRect screen{0, 0, screen_->Width(), screen_->Height()};
        host_.Monitor_List = {TqMonitor{screen, screen, true}};
        Set_Window_Host(&host_);
        twin_ = std::make_unique<TMain>();
        twin_->FormCreate({{}, false, [] { return std::make_unique<Fake_Desktop>(); }});
        twin_->FormShow();
        Pump_Past_Posted();
        origin_ = {twin_->Left(), twin_->Top()};
    }
    void TearDown() override
    {
        twin_.reset();
        Set_Window_Host(nullptr);
        Set_Command_Line(u"wine_tests");
    }

    // An application made for Windows under the menu's "Freeware Tools" (catalog category 6).
    void Publish_Hello()
    {
        const fs::path from = temp_.Path() / "hello";
        fs::create_directories(from);
        Write_File(from / "hello.cmd", Hello_Cmd);
        ASSERT_TRUE(Admin({"publish"}, {"--name", Hello, "--category", "6", "--from", from.string(), "--shortcut",
                                        Hello + "=hello.cmd", "--run", "hello.cmd --installed"}));
    }

    // The screen inside a control's area (form coordinates) of the window.
    std::vector<uint32_t> Grab(const TRect& area)
    {
        return screen_->Pixels(origin_.X + area.Left, origin_.Y + area.Top, area.Width(), area.Height());
    }
    // The area once two looks a moment apart agree (a page is drawn in more than one go).
    std::vector<uint32_t> Settled(const TRect& area)
    {
        std::vector<uint32_t> last = Grab(area);
        std::vector<uint32_t> now;
        Wait_Until(
            [&] {
                std::this_thread::sleep_for(100ms);
                now = Grab(area);
                return std::exchange(last, now) == now;
            },
            20s);
        return now;
    }
    // Waits until the area no longer looks as before, then until it settles.
    bool Changes(const TRect& area, const std::vector<uint32_t>& before)
    {
        if (!Wait_Until([&] { return Grab(area) != before; }, 30s))
            return false;
        Settled(area);
        return true;
    }
    bool Click(TPoint point)
    {
        Child_Program click({"/usr/bin/xdotool", "mousemove", std::to_string(origin_.X + point.X),
                             std::to_string(origin_.Y + point.Y), "click", "1"});
        return click.Finish(10s) == 0;
    }
    // Clicks at point, then waits until the area shows something else than it did before the click.
    bool Click_Changes(TPoint point, const TRect& area)
    {
        const std::vector<uint32_t> before = Settled(area);
        return Click(point) && Changes(area, before);
    }
    // The twin on a page, laid out as the window will be (button areas and grids on short timers).
    void Twin_Page(std::u16string_view page)
    {
        twin_->Select_Page(page);
        Pump_Past_Timer(100);
    }
    TPoint Button_Point(const TqBA_Foundation& area, std::u16string_view name)
    {
        const TqButtonItem* button = area.Button(name);
        EXPECT_NE(button, nullptr);
        const TRect at = area.Form_Rect();
        const int32_t height = std::min(area.Button_Height(), at.Height());
        return {at.Left + button->Left + button->Width / 2, at.Top + button->Top + height / 2};
    }
    // The Windows program's cache: the twin's, below the Wine user's local application data.
    fs::path Windows_Cache()
    {
        const std::string linux = Os_Path(twin_->Supervisor_Client->Get_DB_FN(u"", u""));
        const size_t at = linux.find("ORV_Cache/");
        EXPECT_NE(at, std::string::npos) << linux;
        return Wine_User_Folder() / "AppData" / "Local" / linux.substr(at == std::string::npos ? 0 : at);
    }

    const std::string program_ = Environment("ORV_WINDOWS_SETUP");
    Env_Scope env_;
    std::unique_ptr<X11_Screen> screen_;
    TqHeadless_Host host_;
    TDesign_Time_Icons icons_{nullptr};
    std::unique_ptr<TMain> twin_;
    TPoint origin_;
};

TEST_F(Wine_Setup_Window_Test, ACategoryIsChosenAnApplicationTickedAcceptedInstalledAndTheWindowClosed)
{
    // Where the window's controls lie, page by page, from the twin.
    TMain& twin = *twin_;
    Twin_Page(u"step0");
    const TRect page = twin.HPC->Form_Rect();
    const TPoint menu_point = Button_Point(*twin.Menu_BA, u"freeware_tools");
    const TPoint close_point = Button_Point(*twin.DialogTitle, u"close_application");
    twin.Menu_BAStrClick(u"freeware_tools");
    const int32_t row = twin.Setup().Find_Row(Utf8_To_Wide(Hello));
    ASSERT_GE(row, 0) << "the twin's catalog has no " << Hello;
    Twin_Page(u"catalog");
    TqDataGrid& grid = *twin.Catalog_DG;
    const TRect grid_area = grid.Form_Rect();
    const TRect cell = grid.Cell_Rect(0, row);
    const TPoint tick_point{grid_area.Left + cell.Left + TqDataGrid::Icon_Size / 2 + 2,
                            grid_area.Top + cell.Top + cell.Height() / 2};
    const TRect navigation_area = twin.Step3_Navigation->Form_Rect();
    twin.Setup().Check_Row(row, true);
    twin.Refresh_Catalog();
    Twin_Page(u"catalog");
    const TPoint continue_point = Button_Point(*twin.Step3_Navigation, u"continue");
    Twin_Page(u"agreement");
    const TRect memo_area = twin.Agreement_Memo->Form_Rect();
    const TPoint accept_point = Button_Point(*twin.Agreement_BA, u"continue");
    Twin_Page(u"install");
    const TRect edit_area = twin.Install_Edit->Form_Rect();
    const TPoint install_point = Button_Point(*twin.Install_BA, u"install");

    // What a former run left in the prefix goes first.
    const fs::path user = Wine_User_Folder();
    const fs::path menu = Wine_Programs_Menu();
    ASSERT_FALSE(user.empty() || menu.empty()) << "the prefix has no user folder with a programs menu";
    const fs::path folder = user / "ORV Software" / Hello;
    const fs::path link = menu / "ORV Software" / (Hello + ".lnk");
    fs::remove_all(folder);
    fs::remove(link);
    const fs::path cache = Windows_Cache();

    // The window appears where the twin was placed: centred on the same screen.
    const std::vector<uint32_t> empty = Grab(page);
    Child_Program setup(Wine_Argv(program_, {"Supervisor=127.0.0.1:" + std::to_string(Port()),
                                             "CaFile=" + Windows_Path(Ca_File()), "SigningKey=" + Signing_Key()}));
    ASSERT_TRUE(setup.Started());
    ASSERT_TRUE(Changes(page, empty)) << setup.Error();
    const std::vector<uint32_t> welcome = Settled(page);

    ASSERT_TRUE(Click_Changes(menu_point, page)) << "no catalog page";
    // Ticked, the continue button below the grid comes alive.
    ASSERT_TRUE(Click_Changes(tick_point, navigation_area)) << "the row was not ticked";
    ASSERT_TRUE(Click_Changes(continue_point, grid_area)) << "no agreement page";
    ASSERT_TRUE(Click_Changes(accept_point, memo_area)) << "no install page";
    ASSERT_TRUE(Click_Changes(install_point, edit_area)) << "the installation did not start";

    // Installed into the Wine user's folder with its shortcut, its start command run (detached: it
    // notes so in its own time), the packages' cache emptied, and the window back at the start.
    // Its note is whole once its line has ended.
    EXPECT_TRUE(Wait_Until([&] { return File_Text(folder / "installed.txt").ends_with('\n'); }, 60s))
        << "the start command did not run";
    EXPECT_EQ(File_Text(folder / "installed.txt"), "hello.cmd ran\r\n");
    EXPECT_EQ(File_Text(folder / "hello.cmd"), Hello_Cmd);
    EXPECT_TRUE(fs::exists(link)) << link;
    EXPECT_TRUE(Wait_Until([&] { return Grab(page) == welcome; }, 30s)) << "the window is not back at the start";
    EXPECT_FALSE(fs::exists(cache)) << cache;

    // Closing deletes whatever the cache holds by then, as a later catalog's download would leave it.
    fs::create_directories(cache);
    Write_File(cache / "left.txt", "left behind");
    ASSERT_TRUE(Click(close_point));
    EXPECT_EQ(setup.Finish(30s), 0) << setup.Error();
    EXPECT_FALSE(fs::exists(cache)) << cache;
}

}  // namespace
