#include "platform/Paths.h"
#include "platform/os/Os_Processes.h"
#include "platform/os/Processes.h"
#include "support/Child_Process.h"
#include "support/Env_Scope.h"
#include "support/Temp_Folder.h"
#include "support/Xvfb_Test.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

// A copy of a system program under a name no other process has, so that searches find only ours.
std::string Private_Copy(const Temp_Folder& folder, const char* program, const std::string& name)
{
    const auto copy = folder.Path() / name;
    std::filesystem::copy_file(program, copy);
    return copy.string();
}

// Waits (bounded) until the process runs the program (a shell that is about to exec it does not yet).
bool Wait_For_Program(pid_t pid, const std::string& program)
{
    const std::string exe = "/proc/" + std::to_string(pid) + "/exe";
    for (int attempt = 0; attempt < 500; ++attempt) {
        std::error_code error;
        if (std::filesystem::read_symlink(exe, error) == program)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Waits (bounded) for a window whose title holds the text.
TqWindow Wait_For_Window(std::u16string_view title)
{
    for (int attempt = 0; attempt < 500; ++attempt) {
        if (TqWindow window = Find_Window_By_Title(title, false))
            return window;

        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

TEST(Processes, SearchesWithoutADisplayCoverTheUsersProcessesAndKillEndsThem)
{
    Env_Scope env;
    env.Set("DISPLAY", std::nullopt);
    Temp_Folder folder;
    const std::string sleeper = Private_Copy(folder, "/bin/sleep", "orv_sleeper");
    const std::u16string quoted = u"\"" + From_Os_Path(sleeper) + u"\"";
    Child_Process polite({sleeper, "1000"});
    // Ignores SIGTERM (an ignored signal stays ignored through exec).
    Child_Process stubborn({"/bin/sh", "-c", "trap '' TERM; exec " + sleeper + " 1001"});
    ASSERT_TRUE(Wait_For_Program(polite.Pid(), sleeper));
    ASSERT_TRUE(Wait_For_Program(stubborn.Pid(), sleeper));
    EXPECT_TRUE(Process_Is_Running(quoted));
    EXPECT_TRUE(Process_Is_Running(u"ORV_SLEEPER"));
    EXPECT_FALSE(Process_Is_Running(From_Os_Path(folder.Path().string()) + u"/nothing_like_it"));
    // A part of the name or of the path names nothing: "sh" would have ended every shell of the user.
    EXPECT_FALSE(Process_Is_Running(u"orv_sleep"));
    EXPECT_FALSE(Process_Is_Running(From_Os_Path(folder.Path().string())));

    // Texts that are blank once the quotes are gone, or too short to name a program, match nothing.
    for (const std::u16string& blank : {std::u16string(u"\"\""), std::u16string(u"  \" \" "), std::u16string(),
                                        std::u16string(u"er"), std::u16string(u"\"r\"")}) {
        EXPECT_FALSE(Process_Is_Running(blank));
        Kill_Process(blank);
    }
    EXPECT_TRUE(polite.Running());
    EXPECT_TRUE(stubborn.Running());

    // The program never ends itself, even when the text names it.
    Kill_Process(Program_Path());

    Kill_Process(quoted);
    EXPECT_EQ(polite.Wait(), 128 + SIGTERM);
    EXPECT_EQ(stubborn.Wait(), 128 + SIGKILL);
    EXPECT_FALSE(Process_Is_Running(quoted));
}

TEST(Processes, ATextNamesAProgramByItsFullPathOrItsFileName)
{
    struct Case {
        std::u16string search, program;
        bool matches;
    };
    const Case cases[] = {
        {u"/opt/ORV/zelto", u"/opt/orv/Zelto", true},
        {u"zelto", u"/opt/orv/zelto", true},
        {u"ZELTO.EXE", u"/opt/orv/zelto", true},
        {u"C:\\Program Files\\ORV\\zelto.exe", u"/opt/orv/zelto", true},
        {u"/opt/orv", u"/opt/orv/zelto", false},
        {u"elto", u"/opt/orv/zelto", false},
        {u"/other/zelto", u"/opt/orv/zelto", false},
        {u"sh", u"/usr/bin/sh", false},
        {u"sh.exe", u"/usr/bin/sh", false},
        {u"ORV\\zelto.exe", u"/opt/orv/zelto", true},
        {u"zelto", u"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Program_Matches(c.search, c.program), c.matches) << Os_Path(c.search) << " / " << Os_Path(c.program);
}

class Processes_On_X : public Xvfb_Test {};

// A window that names a process id and a machine, as a client would; another machine's process ids
// mean nothing here.
TEST_F(Processes_On_X, AWindowsProcessIdCountsOnlyForAWindowMadeOnThisMachine)
{
    Temp_Folder folder;
    const std::string sleeper = Private_Copy(folder, "/bin/sleep", "orv_napper");
    Child_Process napper({sleeper, "1000"});
    ASSERT_TRUE(Wait_For_Program(napper.Pid(), sleeper));
    Display* display = XOpenDisplay(x->Display().c_str());
    ASSERT_NE(display, nullptr);
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    const unsigned long pid = unsigned(napper.Pid());
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    for (const std::string& machine : {std::string("elsewhere.example"), std::string(host)}) {
        XChangeProperty(display, window, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(machine.data()), int(machine.size()));
        XSync(display, False);
        EXPECT_EQ(Process_Is_Running(u"orv_napper"), machine == host) << machine;
    }
    XCloseDisplay(display);
}

TEST_F(Processes_On_X, WindowsGiveTitlesProgramsAndTheProcessesToEnd)
{
    Temp_Folder folder;
    const std::string viewer = Private_Copy(folder, "/usr/bin/xmessage", "orv_viewer");
    const std::string sleeper = Private_Copy(folder, "/bin/sleep", "orv_quiet");
    Child_Process window_owner({viewer, "-title", "ORV probe window", "hello"}, {{"DISPLAY", x->Display()}});
    Child_Process windowless({sleeper, "1000"});

    const TqWindow window = Wait_For_Window(u"probe window");
    ASSERT_NE(window, 0u) << "viewer running: " << window_owner.Running() << ", display " << x->Display()
                          << (Os_Top_Windows() ? " open" : " cannot be opened");
    EXPECT_EQ(Get_Full_EXE_FN_From_Handle(window), From_Os_Path(viewer));
    EXPECT_EQ(Find_Window_By_Title(u"PROBE window", false), 0u);  // titles keep their case
    // Brought to the front, a hidden (unmapped) window is shown again.
    Display* display = XOpenDisplay(x->Display().c_str());
    ASSERT_NE(display, nullptr);
    XUnmapWindow(display, Window(window));
    XSync(display, False);
    EXPECT_EQ(Find_Window_By_Title(u"probe window", true), window);
    XWindowAttributes attributes{};
    for (int attempt = 0; attempt < 500; ++attempt) {
        XGetWindowAttributes(display, Window(window), &attributes);
        if (attributes.map_state == IsViewable)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(attributes.map_state, IsViewable);
    XCloseDisplay(display);
    EXPECT_EQ(Find_Window_By_Title(u"", false), 0u);

    // With a display, the searches look at programs that own windows.
    EXPECT_TRUE(Process_Is_Running(u"orv_viewer"));
    EXPECT_FALSE(Process_Is_Running(u"orv_quiet"));
    Kill_Process(u"orv_viewer");
    EXPECT_EQ(window_owner.Wait(), 128 + SIGTERM);
    EXPECT_TRUE(windowless.Running());
}

}  // namespace
