// orv-setup's window on an X server of the test's own, driven with xdotool against the real server:
// a category clicked, an application ticked, the agreement accepted, the installation run, and the
// window closed with close_application. A twin of the window on the headless host, loaded from the
// same server, tells where each control lies and what each page looks like, so the test clicks
// where the user would and waits for each page to appear on the screen before the next click.

#include "app/Fake_Desktop.h"
#include "app/main/TMain.h"
#include "app/support/TSupport_Page.h"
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
#include "support/Xvfb_Display.h"
#include "ui/buttons/TqButtonsArea.h"
#include "ui/buttons/TqDialogFormTitle.h"
#include "ui/grid/TqDataGrid.h"
#include "ui/host/headless/TqHeadless_Host.h"
#include "ui/pages/TqPageControl.h"

#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr int Screen_Width = 1024;
constexpr int Screen_Height = 768;

fs::path Agent_Program()
{
    if (const char* binary = std::getenv("ORV_BINARY_DIR"))
        return fs::path(binary) / "tools" / "agent" / "orv-agent";
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tools" / "agent" / "orv-agent";
}

fs::path Setup_Program()
{
    if (const char* binary = std::getenv("ORV_BINARY_DIR"))
        return fs::path(binary) / "tools" / "setup" / "orv-setup";
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tools" / "setup" / "orv-setup";
}

uint32_t Rgb(const TBitmap& picture, TPoint point)
{
    return picture.Pixel(point.X, point.Y) & 0xFFFFFFu;
}

// The first point of the area (form coordinates) where the picture after differs from the one
// before; none when they look alike there. Both come from the same drawing code as the window's.
std::optional<TPoint> Changed_Point(const TBitmap& before, const TBitmap& after, const TRect& area)
{
    for (int32_t y = area.Top; y < area.Bottom; ++y)
        for (int32_t x = area.Left; x < area.Right; ++x)
            if (Rgb(before, {x, y}) != Rgb(after, {x, y}))
                return TPoint{x, y};
    return std::nullopt;
}

class Main_Window_Xvfb_Test : public E2e_Test {
protected:
    void SetUp() override
    {
        if (!fs::exists("/usr/bin/Xvfb") || !fs::exists("/usr/bin/xdotool"))
            GTEST_SKIP() << "Xvfb and xdotool are needed (scripts/setup.sh installs them)";
        ASSERT_TRUE(display_.Started());
        env_.Set("HOME", Home().string());
        env_.Set("XDG_RUNTIME_DIR", temp_.Path().string());
        env_.Set("XDG_CONFIG_HOME", (temp_.Path() / "config").string());
        env_.Set("XDG_DATA_HOME", (temp_.Path() / "xdg").string());
        fs::create_directories(Home());
        supervisor_ = "Supervisor=127.0.0.1:" + std::to_string(Port());
        Set_Command_Line(u"orv-setup " + Utf8_To_Wide(supervisor_ + " " + Ca_Switch()) + u" SigningKey=" +
                         Utf8_To_Wide(Signing_Key()));
        const TRect screen{0, 0, Screen_Width, Screen_Height};
        host_.Monitor_List = {TqMonitor{screen, screen, true}};
        Set_Window_Host(&host_);
        twin_ = std::make_unique<TMain>();
        twin_->FormCreate({{}, false, [] { return std::make_unique<Fake_Desktop>(); }});
        twin_->FormShow();
        Pump_Past_Posted();
    }
    void TearDown() override
    {
        watcher_.reset();
        twin_.reset();
        Set_Window_Host(nullptr);
        Set_Command_Line(u"e2e_tests");
    }

    fs::path Home() const { return temp_.Path() / "home"; }

    // The twin on a page, as the screen will show it.
    TBitmap Twin_Page(std::u16string_view page)
    {
        twin_->Select_Page(page);
        // Button areas and grids repaint on their short timers.
        Pump_Past_Timer(100);
        return host_.Render(*twin_);
    }
    // The point of a control's area (form coordinates) that tells the page after from the page before.
    TPoint Probe(const TBitmap& before, const TBitmap& after, const TWinControl& control)
    {
        const std::optional<TPoint> point = Changed_Point(before, after, control.Form_Rect());
        EXPECT_TRUE(point.has_value());
        return point.value_or(TPoint{0, 0});
    }
    // Waits until the window shows at point what the twin's picture shows there.
    bool Shows(const TBitmap& picture, TPoint point)
    {
        const int64_t wanted = Rgb(picture, point);
        return Wait_Until([&] { return screen_.Pixel(origin_.X + point.X, origin_.Y + point.Y) == wanted; },
                          std::chrono::seconds(20));
    }
    void Click(TPoint point)
    {
        EXPECT_EQ(display_.Run({"xdotool", "mousemove", std::to_string(origin_.X + point.X),
                                std::to_string(origin_.Y + point.Y), "click", "1"}),
                  0);
    }
    TPoint Button_Point(const TqBA_Foundation& area, std::u16string_view name)
    {
        const TqButtonItem* button = area.Button(name);
        EXPECT_NE(button, nullptr);
        const TRect at = area.Form_Rect();
        const int32_t height = std::min(area.Button_Height(), at.Height());
        return {at.Left + button->Left + button->Width / 2, at.Top + button->Top + height / 2};
    }

    // The first login online that begins with prefix, as the agents see the list; empty when none.
    std::u16string Online(std::u16string_view prefix)
    {
        if (!watcher_)
            watcher_ = Logged_In(Agents_Profile, u"kvmControl_Watcher");
        watcher_->Reset();
        watcher_->Get_Online_Users_List(u"");
        watcher_->Execute();
        const TqStringList& users = watcher_->Last_Online_Users_List;
        for (int i = 0; i < users.Data_RowCount(); ++i)
            if (users.GetStringItem(i).starts_with(prefix))
                return users.GetStringItem(i);
        return {};
    }
    // orv-agent as Ann, headless, for two frames.
    std::vector<std::string> Agent_Arguments(const std::vector<std::string>& more) const
    {
        std::vector<std::string> argv{Agent_Program().string(), "--supervisor", "127.0.0.1:" + std::to_string(Port()),
                                      "--ca-file", Ca_File(),
                                      "--profile", (Data() / "profiles" / Wide_To_Utf8(Agents_Profile)).string(),
                                      "--name", "Ann", "--snapshot", (temp_.Path() / "Ann").string(), "--frames", "2"};
        argv.insert(argv.end(), more.begin(), more.end());
        return argv;
    }
    // Once the agent is online: Refresh on the window's support page lists Ann, and Connect is pressed
    // until her frames came (clicks made once the session started find the window minimised).
    bool Connect_Until_Frames(Child_Program& agent)
    {
        if (!agent.Started() ||
            !Wait_Until([&] { return !Online(u"kvmControl_Ann").empty(); }, std::chrono::seconds(30)))
            return false;
        TMain& twin = *twin_;
        Twin_Page(u"support");
        origin_ = {twin.Left(), twin.Top()};
        Click(Button_Point(*twin.Support->Support_BA, u"refresh"));
        for (int turn = 0; turn < 100; ++turn) {
            Click(Button_Point(*twin.Support->Support_BA, u"connect"));
            if (agent.Wait_For_Output("frames: ", std::chrono::milliseconds(300)))
                return true;
        }
        return false;
    }

    Xvfb_Display display_{Screen_Width, Screen_Height};
    X11_Screen screen_;
    Env_Scope env_;
    std::string supervisor_;
    TqHeadless_Host host_;
    TDesign_Time_Icons icons_{nullptr};
    std::unique_ptr<TMain> twin_;
    TPoint origin_;
    std::unique_ptr<TqDB_Client> watcher_;
};

TEST_F(Main_Window_Xvfb_Test, ACategoryIsChosenAnApplicationTickedAcceptedInstalledAndTheWindowClosed)
{
    TMain& twin = *twin_;
    const TBitmap welcome = Twin_Page(u"step0");
    twin.Menu_BAStrClick(u"zelto_rap");
    const int32_t row = twin.Setup().Find_Row(u"ORV Hello");
    ASSERT_GE(row, 0);
    const TBitmap catalog = Twin_Page(u"catalog");
    twin.Setup().Check_Row(row, true);
    twin.Refresh_Catalog();
    const TBitmap checked = Twin_Page(u"catalog");
    const TBitmap agreement = Twin_Page(u"agreement");
    const TBitmap install = Twin_Page(u"install");

    // The cache the window fills while it installs and empties when it closes.
    const fs::path cache = Os_Path(twin.Supervisor_Client->Get_DB_FN(u"", u""));
    Child_Program setup({Setup_Program().string(), supervisor_, Ca_Switch(), "SigningKey=" + Signing_Key()});
    ASSERT_TRUE(setup.Started());
    // The window appears where the twin was placed: centred on the same screen.
    origin_ = {twin.Left(), twin.Top()};
    const TPoint menu = Button_Point(*twin.Menu_BA, u"zelto_rap");
    ASSERT_TRUE(Shows(welcome, Probe(catalog, welcome, *twin.HPC))) << setup.Error();

    Click(menu);
    ASSERT_TRUE(Shows(catalog, Probe(welcome, catalog, *twin.Catalog_DG)));
    TqDataGrid& grid = *twin.Catalog_DG;
    const TRect cell = grid.Cell_Rect(0, row);
    const TRect at = grid.Form_Rect();
    Click({at.Left + cell.Left + TqDataGrid::Icon_Size / 2 + 2, at.Top + cell.Top + cell.Height() / 2});
    // Ticked: the continue button below the grid comes alive.
    ASSERT_TRUE(Shows(checked, Probe(catalog, checked, *twin.Step3_Navigation)));
    Click(Button_Point(*twin.Step3_Navigation, u"continue"));
    ASSERT_TRUE(Shows(agreement, Probe(checked, agreement, *twin.HPC)));
    Click(Button_Point(*twin.Agreement_BA, u"continue"));
    ASSERT_TRUE(Shows(install, Probe(agreement, install, *twin.HPC)));
    Click(Button_Point(*twin.Install_BA, u"install"));

    // Installed into the user's folder, its start command run, and the window back at the start.
    const fs::path folder = Home() / "ORV Software" / "ORV Hello";
    EXPECT_TRUE(Wait_Until([&] { return fs::exists(folder / "installed.txt"); }, std::chrono::seconds(20)));
    struct stat info{};
    ASSERT_EQ(stat((folder / "hello.sh").c_str(), &info), 0);
    EXPECT_NE(info.st_mode & S_IXUSR, 0u);
    EXPECT_TRUE(Shows(welcome, Probe(install, welcome, *twin.HPC)));

    Click(Button_Point(*twin.DialogTitle, u"close_application"));
    EXPECT_EQ(setup.Finish(std::chrono::seconds(20)), 0) << setup.Error();
    EXPECT_FALSE(fs::exists(cache));
}

TEST_F(Main_Window_Xvfb_Test, TheCustomerConnectsToAnAgentWhoSeesTheScreenAndEndsTheProgram)
{
    // The support switch opens the support page, whose refresh logs the support connection in.
    Child_Program setup({Setup_Program().string(), supervisor_, Ca_Switch(), "-support"});
    ASSERT_TRUE(setup.Started());
    std::u16string customer;
    ASSERT_TRUE(Wait_Until([&] { return !(customer = Online(u"kvmRemote_")).empty(); }, std::chrono::seconds(30)));

    // The agent asks to view that screen until Connect is pressed for it.
    Child_Program agent(Agent_Arguments({"--customer", Wide_To_Utf8(customer), "--terminate"}));
    ASSERT_TRUE(Connect_Until_Frames(agent)) << agent.Error();
    // Two frames of the customer's screen, then "Terminate" ends orv-setup, which cleans up.
    EXPECT_EQ(agent.Finish(std::chrono::seconds(20)), 0) << agent.Error();
    EXPECT_NE(agent.Output().find("customer " + Wide_To_Utf8(customer)), std::string::npos) << agent.Output();
    EXPECT_TRUE(fs::file_size(temp_.Path() / "Ann" / "frame-0002.png") > 0);
    EXPECT_EQ(setup.Finish(std::chrono::seconds(20)), 0) << setup.Error();
    EXPECT_FALSE(fs::exists(Setup_Program().parent_path() / Wide_To_Utf8(Kvm_Profile_File)));
}

// The agent is told no customer: it finds orv-setup's support login in the online list itself. Its
// session takes the desktop's picture away; a signal then ends orv-setup through its closing
// sequence, which puts the picture back. SIGTERM is the one the window library would take for itself,
// SIGHUP the one that would end the process on the spot.
TEST_F(Main_Window_Xvfb_Test, AnAgentFindsTheCustomerAndASignalEndsTheSessionWithThePictureBack)
{
    env_.Set("XDG_CURRENT_DESKTOP", std::nullopt);
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        ASSERT_TRUE(screen_.Show_Desktop_Picture(0xFF0000));
        Child_Program setup({Setup_Program().string(), supervisor_, Ca_Switch(), "-support"});
        ASSERT_TRUE(setup.Started());
        Child_Program agent(Agent_Arguments({}));
        ASSERT_TRUE(Connect_Until_Frames(agent)) << agent.Error();
        EXPECT_EQ(agent.Finish(std::chrono::seconds(20)), 0) << agent.Error();
        EXPECT_NE(agent.Output().find("customer kvmRemote_"), std::string::npos) << agent.Output();

        // The agent left without ending the session, which goes on without the picture.
        EXPECT_TRUE(Wait_Until([&] { return screen_.Pixel(2, 2) == 0; }, std::chrono::seconds(20)));
        setup.Signal(signal);
        EXPECT_EQ(setup.Finish(std::chrono::seconds(20)), 0) << setup.Error();
        EXPECT_EQ(screen_.Pixel(2, 2), 0xFF0000);
        EXPECT_FALSE(fs::exists(Setup_Program().parent_path() / Wide_To_Utf8(Kvm_Profile_File)));
    }
}

}  // namespace
