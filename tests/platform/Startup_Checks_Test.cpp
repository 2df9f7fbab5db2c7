#include "platform/Paths.h"
#include "platform/Unicode.h"
#include "platform/os/Program_Version.h"
#include "platform/os/Startup_Checks.h"
#include "support/Child_Process.h"
#include "support/Temp_Folder.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <signal.h>

#include <cstring>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

std::string Read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(StartupChecks, OsLevelPassesAndInstanceNamesFollowTheNameRules)
{
    EXPECT_GE(OS_Version(), 6.1);
    EXPECT_EQ(Instance_Name(u"/opt/ORV Setup/2024/orv-setup.bin"), u"optorv_setup2024orvsetupbin");
    EXPECT_EQ(Instance_Name(u"/123/x"), u"x");
    const std::u16string long_name = Instance_Name(u"/" + std::u16string(100, u'a') + u"/last_part_Z");
    EXPECT_EQ(long_name.size(), 64u);
    EXPECT_TRUE(long_name.ends_with(u"last_part_z"));
}

// Copies of the probe in two folders, each a program file of its own as a user would install it.
TEST(StartupChecks, SecondCopyFromTheSamePathEndsWithCodeOneAndTheLockDiesWithItsProcess)
{
    Temp_Folder runtime, first_folder, second_folder;
    const auto first = first_folder.Path() / "probe";
    const auto second = second_folder.Path() / "probe";
    std::filesystem::copy_file(ORV_PLATFORM_PROBE, first);
    std::filesystem::copy_file(ORV_PLATFORM_PROBE, second);
    const std::vector<std::pair<std::string, std::string>> environment{{"XDG_RUNTIME_DIR", runtime.Path().string()}};

    Child_Process running({first.string(), "instance"}, environment);
    ASSERT_EQ(running.Read_Line(), "running");
    EXPECT_TRUE(std::filesystem::exists(runtime.Path() / (Os_Path(Instance_Name(From_Os_Path(first.string()))) + ".lock")));

    Child_Process again({first.string(), "instance"}, environment);
    EXPECT_EQ(again.Wait(), 1);
    EXPECT_NE(Read(first.string() + "_Log.txt").find("An Instance of this application is already running on your system !"),
              std::string::npos);

    Child_Process elsewhere({second.string(), "instance"}, environment);
    EXPECT_EQ(elsewhere.Read_Line(), "running");
    elsewhere.Close_Input();
    EXPECT_EQ(elsewhere.Wait(), 0);

    // A crash leaves no lock behind: the next start from the same path runs.
    kill(running.Pid(), SIGKILL);
    EXPECT_EQ(running.Wait(), 128 + SIGKILL);
    Child_Process after_crash({first.string(), "instance"}, environment);
    EXPECT_EQ(after_crash.Read_Line(), "running");
}

// The smallest ELF file with a version note: a header, one note segment, and the note "ORV" 1.5.7.
std::vector<uint8_t> Elf_With_Version(uint32_t major, uint32_t minor)
{
    Elf64_Ehdr header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = ELFCLASS64;
    header.e_ident[EI_DATA] = ELFDATA2LSB;
    header.e_phoff = sizeof header;
    header.e_phentsize = sizeof(Elf64_Phdr);
    header.e_phnum = 1;
    Elf64_Phdr segment{};
    segment.p_type = PT_NOTE;
    segment.p_offset = sizeof header + sizeof segment;
    segment.p_filesz = 28;
    const uint32_t note[7] = {4, 12, 1, 0x0056524F /* "ORV\0" */, major, minor, 7};
    std::vector<uint8_t> bytes(sizeof header + sizeof segment + sizeof note);
    std::memcpy(bytes.data(), &header, sizeof header);
    std::memcpy(bytes.data() + sizeof header, &segment, sizeof segment);
    std::memcpy(bytes.data() + sizeof header + sizeof segment, note, sizeof note);
    return bytes;
}

TEST(ProgramVersion, ProgramsCarryTheProjectVersionInTheirFile)
{
    Temp_Folder temp;
    Child_Process probe({ORV_PLATFORM_PROBE, "version"});
    const std::optional<std::string> text = probe.Read_Line();
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, Wide_To_Utf8(Program_Version_Text()));
    EXPECT_EQ(text->size(), 8u);
    EXPECT_EQ((*text)[4], '.');

    const std::vector<uint8_t> elf = Elf_With_Version(1, 5);
    std::ofstream(temp.Path() / "one_five", std::ios::binary).write(reinterpret_cast<const char*>(elf.data()), long(elf.size()));
    EXPECT_EQ(File_Version_Text(temp.File("one_five")), u"0001.005");
    std::vector<uint8_t> cut(elf.begin(), elf.end() - 4);
    std::ofstream(temp.Path() / "cut", std::ios::binary).write(reinterpret_cast<const char*>(cut.data()), long(cut.size()));
    EXPECT_EQ(File_Version_Text(temp.File("cut")), u"Error!");

    std::ofstream(temp.Path() / "plain.txt") << "no version here";
    EXPECT_EQ(File_Version_Text(temp.File("plain.txt")), u"Error!");
    EXPECT_EQ(File_Version_Text(temp.File("missing")), u"");
}

}  // namespace
