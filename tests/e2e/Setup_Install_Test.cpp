// Installing from the real server through the setup controller: two applications with their files,
// executable bits, shortcuts that desktop-file-validate accepts and start commands that ran; a
// damaged package (refused by its signature) that stops the run after the first application; the plug-in search for the Zelto
// client's folder. The downloaded packages are gone from the cache after every run.

#include "e2e/Setup_Fixture.h"

#include "platform/Paths.h"
#include "platform/Unicode.h"
#include "support/Wait_Until.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::u16string>;

bool Executable(const fs::path& file)
{
    struct stat info{};
    return stat(file.c_str(), &info) == 0 && (info.st_mode & S_IXUSR) != 0;
}

// Waits for the marker the demo application's start command writes in its folder.
bool Start_Command_Ran(const fs::path& folder)
{
    return Wait_Until([&] { return fs::exists(folder / "installed.txt"); });
}

class Setup_Install_Test : public Setup_Test {
protected:
    // Opens the install page for the named rows of a category, into the test's folder.
    void Prepare(const std::u16string& button, const Names& names, bool desktop, bool menu)
    {
        setup_->Menu_Click(button);
        Check(names);
        ASSERT_TRUE(setup_->Catalog_Continue());
        setup_->Agreement_Click(u"continue");
        setup_->Folder_Picked(From_Os_Path(Install_Folder().string()));
        setup_->Options().Desktop = desktop;
        setup_->Options().Menu = menu;
    }
};

TEST_F(Setup_Install_Test, TwoApplicationsAreInstalledWithShortcutsAndStartCommands)
{
    Prepare(u"zelto_media", {u"ORV Media Probe", u"ORV Media Server Check"}, true, true);
    // Menu clicks while the installation runs wait: the catalog it reads stays as it is.
    int clicks = 0;
    view_.During_Messages = [&] {
        ++clicks;
        setup_->Menu_Click(u"server_side");
        EXPECT_FALSE(setup_->Load_Catalog());
    };
    ASSERT_TRUE(setup_->Install_Checked_Applications()) << Wide_To_Utf8(view_.Errors.at(0));
    view_.During_Messages = nullptr;
    EXPECT_GT(clicks, 0);
    EXPECT_EQ(Listed(), (Names{u"ORV Media Probe", u"ORV Media Server Check"}));
    EXPECT_EQ(view_.Page(), u"step0");
    EXPECT_EQ(view_.Locks, 0);
    EXPECT_TRUE(view_.Boxes.empty());
    // Each application's steps, in order.
    EXPECT_EQ(view_.Started, (Names{u"ORV Media Probe Installation Progress:", u"1. Creating Target Folder...",
                                    u"2. Downloading packages from ORV servers...",
                                    u"3. Expanding packages on your disk...", u"4. Creating shortcuts group.",
                                    u"ORV Media Server Check Installation Progress:", u"1. Creating Target Folder...",
                                    u"2. Downloading packages from ORV servers...",
                                    u"3. Expanding packages on your disk...", u"4. Creating shortcuts group."}));

    const fs::path probe = Install_Folder() / "ORV Media Probe";
    const fs::path check = Install_Folder() / "ORV Media Server Check";
    EXPECT_TRUE(Executable(probe / "media.sh"));
    EXPECT_TRUE(Executable(check / "check.sh"));
    // The second package of each, the installation extras, is expanded beside the program.
    EXPECT_EQ(Read_File(check / "ORV_Install.txt"), "ORV Media Server Check was installed by ORV Setup.\r\n");
    EXPECT_TRUE(Start_Command_Ran(probe));
    EXPECT_TRUE(Start_Command_Ran(check));
    EXPECT_EQ(Read_File(check / "installed.txt"), "check.sh ran\n");

    for (const fs::path& folder : {Menu_Group(), Desktop()})
        for (const char* title : {"ORV Media Probe.desktop", "ORV Media Server Check.desktop"}) {
            const fs::path entry = folder / title;
            ASSERT_TRUE(fs::exists(entry)) << entry;
            EXPECT_EQ(Desktop_File_Problems(entry), "") << entry;
        }
    EXPECT_NE(Read_File(Menu_Group() / "ORV Media Server Check.desktop").find("check.sh"), std::string::npos);
    EXPECT_EQ(Cache_Files(), std::vector<fs::path>{});
}

TEST_F(Setup_Install_Test, ADamagedSecondPackageStopsTheRunAfterTheFirstApplication)
{
    // The second application's package on the server is no bundle at all.
    const fs::path damaged = temp_.Path() / "ORV Media Server Check.zip";
    Write_File(damaged, std::string(4096, 'x'));
    ASSERT_TRUE(Admin({"files", "put"}, {"ORV Supervisor", "Application Updates", damaged.string()}));

    Prepare(u"zelto_media", {u"ORV Media Probe", u"ORV Media Server Check"}, false, true);
    EXPECT_FALSE(setup_->Install_Checked_Applications());
    EXPECT_EQ(view_.Page(), u"install");
    EXPECT_FALSE(view_.Install_Enabled);
    EXPECT_EQ(view_.Locks, 0);
    // Its signature no longer holds, so it is refused before anything of it is touched.
    ASSERT_EQ(view_.Errors.size(), 1u);
    EXPECT_EQ(view_.Errors[0], u"The package of ORV Media Server Check was changed after it was signed");
    EXPECT_EQ(view_.Boxes, (Names{u"ERROR: " + view_.Errors[0]}));
    EXPECT_EQ(setup_->Current_Application(), u"ORV Media Server Check");

    // The first is whole; of the second nothing was expanded, started or linked.
    const fs::path probe = Install_Folder() / "ORV Media Probe";
    EXPECT_TRUE(Executable(probe / "media.sh"));
    EXPECT_TRUE(Start_Command_Ran(probe));
    EXPECT_TRUE(fs::exists(Menu_Group() / "ORV Media Probe.desktop"));
    const fs::path check = Install_Folder() / "ORV Media Server Check";
    EXPECT_TRUE(fs::is_empty(check)) << "left in " << check;
    EXPECT_FALSE(fs::exists(Menu_Group() / "ORV Media Server Check.desktop"));
    EXPECT_EQ(Cache_Files(), std::vector<fs::path>{});
}

// Cancel while the packages come: the download ends there, nothing is expanded, no error is shown,
// the title line says what was not installed, and the client serves the next request.
TEST_F(Setup_Install_Test, CancelStopsTheDownloadAndSaysWhatWasNotInstalled)
{
    Prepare(u"zelto_media", {u"ORV Media Probe", u"ORV Media Server Check"}, false, true);
    const TqTable_Statusbar_Msg sink = client_->rt_SB_Msg_Ptr;
    bool cancelled = false;
    client_->rt_SB_Msg_Ptr = [&](TqTable_Statusbar_Msg_Purpose purpose, const std::u16string& note, double position,
                                 double total, const std::u16string& icon) {
        if (sink)
            sink(purpose, note, position, total, icon);
        if (!cancelled && setup_->Installing() && note.find(u"Sending request") != std::u16string::npos) {
            cancelled = true;
            setup_->Cancel_Install();
        }
    };
    EXPECT_FALSE(setup_->Install_Checked_Applications());
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(view_.Boxes, Names{});
    EXPECT_EQ(view_.Lines[0], u"Nothing was installed. Not installed: ORV Media Probe, ORV Media Server Check.");
    EXPECT_TRUE(fs::is_empty(Install_Folder() / "ORV Media Probe"));
    EXPECT_EQ(Cache_Files(), std::vector<fs::path>{});
    client_->rt_SB_Msg_Ptr = sink;
    EXPECT_TRUE(setup_->Load_Catalog());
}

TEST_F(Setup_Install_Test, APlugInGoesBesideTheZeltoProgramOrStopsWhenThereIsNone)
{
    const fs::path from = temp_.Path() / "plugin";
    fs::create_directories(from);
    Write_File(from / "plugin.sh", "#!/bin/sh\necho \"plugin.sh ran\" > \"$(dirname \"$0\")/installed.txt\"\n");
    ASSERT_TRUE(Admin({"publish"}, {"--name", "ORV Zelto Plug", "--category", "9", "--from", from.string(),
                                    "--password", "orv-demo", "--shortcut", "Zelto Plug=plugin.sh", "--run",
                                    "plugin.sh --now"}));
    setup_->Menu_Click(u"custom_made_applications");
    ASSERT_TRUE(setup_->Password_Continue(u"orv-demo"));
    Check({u"ORV Zelto Plug"});
    ASSERT_TRUE(setup_->Catalog_Continue());
    setup_->Agreement_Click(u"continue");
    setup_->Folder_Picked(From_Os_Path(Install_Folder().string()));

    // No Zelto program below the folder: the run stops at the search.
    fs::create_directories(Install_Folder());
    EXPECT_FALSE(setup_->Install_Checked_Applications());
    EXPECT_EQ(view_.Boxes, (Names{u"ERROR: Cannot find a local ORV Zelto installation"}));
    EXPECT_EQ(view_.Lines[1], u"1. Searching for ORV Zelto location.");
    EXPECT_EQ(view_.States[1], TSetup_Line_State::Running);

    // "zelto" (the Linux program) and "zelto.exe" both mark the client's folder.
    for (const char* program : {"zelto", "ZELTO.EXE"}) {
        const fs::path zelto = Install_Folder() / "Zelto" / program / "bin";
        fs::create_directories(zelto);
        Write_File(zelto / program, "#!/bin/sh\n");
        ASSERT_TRUE(setup_->Install_Checked_Applications()) << program;
        EXPECT_TRUE(Executable(zelto / "plugin.sh")) << program;
        EXPECT_TRUE(Start_Command_Ran(zelto)) << program;
        fs::remove_all(Install_Folder() / "Zelto");
    }
    // Plug-ins get no shortcuts, and no folder of their own.
    EXPECT_FALSE(fs::exists(Menu_Group() / "Zelto Plug.desktop"));
    EXPECT_FALSE(fs::exists(Install_Folder() / "ORV Zelto Plug"));
}

TEST_F(Setup_Install_Test, TheProgramsNamedForAnApplicationAreEndedAndBlankLinesEndNothing)
{
    // A program of this user whose path holds the kill line, and one that no line names.
    const fs::path programs = temp_.Path() / "running";
    fs::create_directories(programs);
    const std::string named = "orv-sleeper-" + std::to_string(getpid());
    fs::copy_file("/bin/sleep", programs / named);
    fs::copy_file("/bin/sleep", programs / "bystander");
    const auto start = [](const fs::path& program) {
        pid_t pid = -1;
        const std::string path = program.string();
        char* const argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("30"), nullptr};
        EXPECT_EQ(posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ), 0);
        return pid;
    };
    const pid_t sleeper = start(programs / named);
    const pid_t bystander = start(programs / "bystander");
    const fs::path from = temp_.Path() / "killer";
    fs::create_directories(from);
    Write_File(from / "app.sh", "#!/bin/sh\n");
    ASSERT_TRUE(Admin({"publish"}, {"--name", "Killer", "--category", "6", "--from", from.string(), "--kill", " ",
                                    "--kill", named, "--kill", ""}));

    Prepare(u"freeware_tools", {u"Killer"}, false, false);
    ASSERT_TRUE(setup_->Install_Checked_Applications());
    int status = 0;
    EXPECT_TRUE(Wait_Until([&] { return waitpid(sleeper, &status, WNOHANG) == sleeper; }));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    // The other program runs on.
    EXPECT_EQ(waitpid(bystander, &status, WNOHANG), 0);
    kill(bystander, SIGKILL);
    waitpid(bystander, &status, 0);
}

}  // namespace
