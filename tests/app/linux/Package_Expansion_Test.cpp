// Expanding install packages: every member whole under its final name with the executable bits that
// its first bytes call for, or nothing at all from a package that is damaged.

#include "app/setup/Package_Expansion.h"
#include "net/Compressed_Bundle.h"
#include "net/TqFileStream.h"
#include "support/Temp_Folder.h"
#include "support/Test_Bytes.h"

#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

namespace fs = std::filesystem;

namespace {

// Returns the permission bits for owner, group and other, or 0 when stat fails.
mode_t Mode(const fs::path& file)
{
    struct stat info{};
    return stat(file.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

// Each test gets its own temporary folder. Packages are built from a sources subfolder and
// expanded into App beside it.
class Package_Expansion_Test : public ::testing::Test {
protected:
    // A bundle of the named files with their contents.
    std::u16string Bundle(const std::vector<std::pair<std::string, std::string>>& members,
                          const std::string& file_name = "package.zip")
    {
        // The sources folder is emptied on each call, so a bundle never picks up files from an
        // earlier call.
        const fs::path sources = temp_.Path() / "sources";
        fs::remove_all(sources);
        fs::create_directories(sources);
        std::vector<std::u16string> files;
        for (const auto& [name, bytes] : members) {
            Write_File(sources / name, bytes);
            files.push_back(From_Os_Path((sources / name).string()));
        }
        // The bundle lies beside sources and App. Its file name can be chosen, so two packages can
        // exist side by side.
        const std::u16string bundle = From_Os_Path((temp_.Path() / file_name).string());
        std::string problem;
        EXPECT_TRUE(Create_Compressed_Bundle(files, bundle, &problem)) << problem;
        return bundle;
    }
    std::u16string Target() const { return From_Os_Path((temp_.Path() / "App").string()); }
    fs::path Target_Path() const { return temp_.Path() / "App"; }

    Temp_Folder temp_;
};

TEST_F(Package_Expansion_Test, ProgramsGetExecuteBitsBesideTheirReadBits)
{
    // A member gets execute bits only when its first bytes are a "#!/bin/sh" line or the bytes
    // held in elf. notes.txt holds "#!" later in its text, and elf.txt starts like elf but
    // differs, so both stay plain.
    const std::string elf("\x7f" "ELF\x02\x01\x01\0\0\0\0\0", 12);
    const std::u16string bundle = Bundle({{"run.sh", "#!/bin/sh\necho run\n"},
                                          {"tool", elf + std::string(64, '\0')},
                                          {"notes.txt", "Notes: #!/bin/sh is not at the start\n"},
                                          {"elf.txt", "\x7f" "EL and no F, no program"}});
    std::string problem;
    size_t failed = 0;
    ASSERT_TRUE(Expand_Packages({bundle}, Target(), problem, failed)) << problem;
    // notes.txt is the reference because its mode depends on the process umask; the others are
    // compared with it rather than with a fixed number.
    const mode_t plain = Mode(Target_Path() / "notes.txt");
    EXPECT_EQ(plain & 0111, 0u);
    // Execute bits are added exactly where read bits are: (mode & 0444) >> 2 turns each r into x,
    // so 0644 becomes 0755.
    EXPECT_EQ(Mode(Target_Path() / "run.sh"), plain | ((plain & 0444) >> 2));
    EXPECT_EQ(Mode(Target_Path() / "tool"), plain | ((plain & 0444) >> 2));
    EXPECT_EQ(Mode(Target_Path() / "elf.txt") & 0111, 0u);
    EXPECT_EQ(Read_File(Target_Path() / "run.sh"), "#!/bin/sh\necho run\n");
    // Nothing of the staging is left beside the files, nor beside the folder.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Target_Path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"elf.txt", "notes.txt", "run.sh", "tool"}));
    // Three entries, sources, package.zip and App, so no staging folder or file is left in the
    // parent.
    EXPECT_EQ(std::distance(fs::directory_iterator(temp_.Path()), fs::directory_iterator()), 3);
}

// An application's second package is not a bundle: nothing of its first comes into the folder.
TEST_F(Package_Expansion_Test, AllPackagesOfAnApplicationComeInOrNoneDoes)
{
    // The folder already holds an installed run.sh. It must stay unchanged when a later package in
    // the same call fails.
    fs::create_directories(Target_Path());
    Write_File(Target_Path() / "run.sh", "the installed one");
    const std::u16string first = Bundle({{"run.sh", "#!/bin/sh\necho the new one\n"}, {"new.txt", "a new file"}}, "one.zip");
    const std::u16string second = From_Os_Path((temp_.Path() / "two.zip").string());
    // 300 'x' bytes: a file that is not a bundle at all.
    Write_File(Os_Path(second), std::string(300, 'x'));
    std::string problem;
    size_t failed = 0;
    EXPECT_FALSE(Expand_Packages({first, second}, Target(), problem, failed));
    // With the bad package second in the list, failed reads 1.
    EXPECT_EQ(failed, 1u);
    EXPECT_EQ(Read_File(Target_Path() / "run.sh"), "the installed one");
    EXPECT_FALSE(fs::exists(Target_Path() / "new.txt"));
    // The folder, the sources, the two packages: no staging left beside them.
    EXPECT_EQ(std::distance(fs::directory_iterator(temp_.Path()), fs::directory_iterator()), 4);
    // The first package on its own then succeeds, so the failed call left nothing behind that
    // would block a retry.
    ASSERT_TRUE(Expand_Packages({first}, Target(), problem, failed)) << problem;
    EXPECT_EQ(Read_File(Target_Path() / "new.txt"), "a new file");
}

TEST_F(Package_Expansion_Test, ADamagedPackageLeavesTheFolderAsItWas)
{
    fs::create_directories(Target_Path());
    Write_File(Target_Path() / "run.sh", "the installed one");
    const std::u16string bundle = Bundle({{"run.sh", "#!/bin/sh\necho the new one\n"},
                                          {"data.bin", std::string(5000, 'd')}});
    // The second member's compressed bytes are spoiled in the middle.
    std::string bytes = Read_File(Os_Path(bundle));
    // The bundle's directory gives each member's offset and length in the file, so the damage can
    // be aimed at data.bin's compressed bytes alone.
    std::vector<TqBundle_Entry> entries;
    {
        std::unique_ptr<TqFileStream> stream;
        ASSERT_TRUE(OpenFileStream(bundle, 0, stream));
        ASSERT_TRUE(Read_Compressed_Bundle_Directory(*stream, entries));
    }
    ASSERT_EQ(entries.size(), 2u);
    // XOR with 0x5a changes every byte from the fifth to the fifth from last of that member; its
    // first and last four bytes keep their values.
    for (int32_t i = 4; i < entries[1].Length - 4; ++i)
        bytes[size_t(entries[1].Offset + i)] ^= 0x5a;
    Write_File(Os_Path(bundle), bytes);

    std::string problem;
    size_t failed = 0;
    EXPECT_FALSE(Expand_Packages({bundle}, Target(), problem, failed));
    // The problem text names the member that could not be expanded.
    EXPECT_NE(problem.find("data.bin"), std::string::npos) << problem;
    EXPECT_EQ(Read_File(Target_Path() / "run.sh"), "the installed one");
    // Only run.sh is in the folder: data.bin was not written, and run.sh was not replaced, even
    // though its own member is intact.
    EXPECT_EQ(std::distance(fs::directory_iterator(Target_Path()), fs::directory_iterator()), 1);

    // Not a bundle at all, and no file at all.
    Write_File(Os_Path(bundle), std::string(300, 'x'));
    // problem and failed are reused across these calls. After a package that is no bundle and a
    // file that does not exist, the folder still holds only the one earlier file.
    EXPECT_FALSE(Expand_Packages({bundle}, Target(), problem, failed));
    EXPECT_FALSE(Expand_Packages({bundle + u".missing"}, Target(), problem, failed));
    EXPECT_EQ(std::distance(fs::directory_iterator(Target_Path()), fs::directory_iterator()), 1);
}

}  // namespace
