// orv-setup.exe, the Windows build of the setup program, under Wine against the Linux orv-server on
// loopback: its silent mode lists a category as the Linux program does, and installs an application
// made for Windows with its programs-menu shortcut and its start command. The Windows program is
// ORV_WINDOWS_SETUP; without a Windows build or without Wine the tests say so and skip.

#include "e2e/Child_Program.h"
#include "e2e/E2e_Fixture.h"
#include "support/Test_Bytes.h"
#include "support/Wait_Until.h"
#include "wine/Wine_Program.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

enum class Client { Linux, Windows };


// What a Windows program wrote to a pipe, with its CR LF line ends as "\n".
std::string Without_Cr(std::string text)
{
    std::erase(text, '\r');
    return text;
}

// The text as the UTF-16 bytes a shell link stores its strings in.
std::string Utf16_Bytes(const std::string& ascii)
{
    std::string bytes;
    for (char c : ascii)
        bytes += {c, '\0'};
    return bytes;
}

class Wine_Setup_Test : public E2e_Test {
protected:
    void SetUp() override
    {
        if (const std::string why = Why_Not_Runnable("ORV_WINDOWS_SETUP", "orv-setup"); !why.empty())
            GTEST_SKIP() << why;
    }

    Program_Result Setup(Client client, std::vector<std::string> words) const
    {
        const bool windows = client == Client::Windows;
        words.insert(words.begin(), {"Supervisor=127.0.0.1:" + std::to_string(Port()),
                                     "CaFile=" + (windows ? Windows_Path(Ca_File()) : Ca_File()),
                                     "SigningKey=" + Signing_Key()});
        if (!windows) {
            words.insert(words.begin(), Built_Tool("setup", "orv-setup").string());
            return Run_Program(words);
        }
        // The first program in a new prefix waits for Wine to make it.
        Child_Program program(Wine_Argv(program_, words));
        Program_Result result;
        result.Status = program.Finish(180s);
        result.Output = Without_Cr(program.Output());
        result.Error = Without_Cr(program.Error());
        return result;
    }

    fs::path Folder() const { return temp_.Path() / "Programs"; }

    const std::string program_ = Environment("ORV_WINDOWS_SETUP");
};

TEST_F(Wine_Setup_Test, ACategoryIsListedAsTheLinuxProgramListsIt)
{
    const std::vector<std::vector<std::string>> listings{
        {"-Silent", "-Category=2"},
        {"/silent", "category=4", "-Password=\"orv-demo\""},
        {"-Silent", "-Category=4", "-Password=nope"},
    };
    for (const std::vector<std::string>& words : listings) {
        const Program_Result linux = Setup(Client::Linux, words);
        const Program_Result windows = Setup(Client::Windows, words);
        const std::string what = ::testing::PrintToString(words);
        EXPECT_EQ(windows.Status, linux.Status) << what << windows.Error;
        EXPECT_EQ(windows.Output, linux.Output) << what;
    }
    EXPECT_NE(Setup(Client::Windows, listings[0]).Output.find("ORV Media Probe "), std::string::npos);
}

TEST_F(Wine_Setup_Test, AnApplicationIsInstalledWithItsShortcutAndItsStartCommand)
{
    const fs::path from = temp_.Path() / "hello";
    fs::create_directories(from);
    Write_File(from / "hello.cmd", Hello_Cmd);
    // Catalog category 6 is the menu's "Freeware Tools" (-Category=5).
    ASSERT_TRUE(Admin({"publish"}, {"--name", "ORV Win Hello", "--category", "6", "--from", from.string(), "--shortcut",
                                    "ORV Win Hello=hello.cmd", "--run", "hello.cmd --installed"}));
    const fs::path menu = Wine_Programs_Menu();
    ASSERT_FALSE(menu.empty()) << "the prefix has no programs menu";
    const fs::path link = menu / "ORV Software" / "ORV Win Hello.lnk";
    fs::remove(link);

    const Program_Result result = Setup(
        Client::Windows, {"-Silent", "-Category=5", "-Install=ORV Win Hello", "-Folder=" + Windows_Path(Folder())});
    ASSERT_EQ(result.Status, 0) << result.Output << result.Error;
    std::string folder = Windows_Path(Folder());
    std::replace(folder.begin(), folder.end(), '/', '\\');
    EXPECT_EQ(result.Output, "Installing into " + folder + "\\\n"
                             "ORV Win Hello Installation Progress:\n"
                             "  1. Creating Target Folder...\n"
                             "  2. Downloading packages from ORV servers...\n"
                             "  3. Expanding packages on your disk...\n"
                             "  4. Creating shortcuts group.\n"
                             "Installed 1 application.\n");
    const fs::path installed = Folder() / "ORV Win Hello";
    EXPECT_EQ(File_Text(installed / "hello.cmd"), Hello_Cmd);
    // The shortcut names the installed program (shell links keep their strings in UTF-16).
    ASSERT_TRUE(fs::exists(link)) << link;
    EXPECT_NE(File_Text(link).find(Utf16_Bytes("hello.cmd")), std::string::npos);
    // The start command runs detached: wait for its whole line.
    ASSERT_TRUE(Wait_Until([&] { return File_Text(installed / "installed.txt").ends_with('\n'); }, 60s))
        << "the start command did not run";
    EXPECT_EQ(File_Text(installed / "installed.txt"), "hello.cmd ran\r\n");
}

}  // namespace
