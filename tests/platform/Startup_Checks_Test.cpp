#include "platform/Paths.h"
#include "platform/Unicode.h"
#include "platform/os/Program_Version.h"
#include "platform/os/Startup_Checks.h"
#include "support/Child_Process.h"
#include "support/Temp_Folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

std::string Read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The probe as a program file of its own in a folder, as a user would install it.
std::filesystem::path Probe_Copy(const Temp_Folder& folder)
{
    const std::filesystem::path probe = std::filesystem::path(ORV_PLATFORM_PROBE);
    const std::filesystem::path copy = folder.Path() / probe.filename();
    std::filesystem::copy_file(probe, copy);
    return copy;
}

// The log file beside a program: its path without ".exe" and "_Log.txt".
std::filesystem::path Log_Of(const std::filesystem::path& program)
{
    std::filesystem::path log = program;
    if (log.extension() == ".exe")
        log.replace_extension();
    return log.string() + "_Log.txt";
}

TEST(StartupChecks, OsLevelPassesAndInstanceNamesFollowTheNameRules)
{
    EXPECT_GE(OS_Version(), 6.1);
    EXPECT_EQ(Instance_Name(u"/opt/ORV Setup/2024/orv-setup.bin"), u"optorv_setup2024orvsetupbin");
    EXPECT_EQ(Instance_Name(u"C:\\Program Files\\ORV Setup\\orv-setup.exe"), u"cprogram_filesorv_setuporvsetupexe");
    EXPECT_EQ(Instance_Name(u"/123/x"), u"x");
    const std::u16string long_name = Instance_Name(u"/" + std::u16string(100, u'a') + u"/last_part_Z");
    EXPECT_EQ(long_name.size(), 64u);
    EXPECT_TRUE(long_name.ends_with(u"last_part_z"));
}

TEST(StartupChecks, SecondCopyFromTheSamePathEndsWithCodeOneAndTheLockDiesWithItsProcess)
{
    Temp_Folder runtime, first_folder, second_folder;
    const auto first = Probe_Copy(first_folder);
    const auto second = Probe_Copy(second_folder);
    const std::vector<std::pair<std::string, std::string>> environment{{"XDG_RUNTIME_DIR", runtime.Path().string()}};

    Child_Process running({first.string(), "instance"}, environment);
    ASSERT_EQ(running.Read_Line(), "running");

    Child_Process again({first.string(), "instance"}, environment);
    EXPECT_EQ(again.Wait(), 1);
    EXPECT_NE(Read(Log_Of(first)).find("An Instance of this application is already running on your system !"),
              std::string::npos);

    Child_Process elsewhere({second.string(), "instance"}, environment);
    EXPECT_EQ(elsewhere.Read_Line(), "running");
    elsewhere.Close_Input();
    EXPECT_EQ(elsewhere.Wait(), 0);

    // A crash leaves no lock behind: the next start from the same path runs.
    running.Kill();
    EXPECT_EQ(running.Wait(), Child_Process::Killed_Status);
    Child_Process after_crash({first.string(), "instance"}, environment);
    EXPECT_EQ(after_crash.Read_Line(), "running");
}

// The probe is built with the project's version (an ELF note on Linux, a VERSIONINFO resource on
// Windows) and reads it back from its own file.
TEST(ProgramVersion, ProgramsCarryTheProjectVersionInTheirFile)
{
    Temp_Folder temp;
    Child_Process probe({ORV_PLATFORM_PROBE, "version"});
    const std::optional<std::string> text = probe.Read_Line();
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, Wide_To_Utf8(Program_Version_Text()));
    EXPECT_EQ(Utf8_To_Wide(*text), File_Version_Text(Utf8_To_Wide(ORV_PLATFORM_PROBE)));
    EXPECT_EQ(text->size(), 8u);
    EXPECT_EQ((*text)[4], '.');
    EXPECT_NE(*text, "0000.000");

    std::ofstream(temp.Path() / "plain.txt") << "no version here";
    EXPECT_EQ(File_Version_Text(temp.File("plain.txt")), u"Error!");
    EXPECT_EQ(File_Version_Text(temp.File("missing")), u"");
}

}  // namespace
