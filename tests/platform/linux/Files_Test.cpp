// What files do on Linux beyond the portable tests: names that differ in case, moves across file
// systems, network paths, time zones, links, FIFOs and devices, and the home folder.

#include "platform/Date_Time.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "support/Child_Process.h"
#include "support/Env_Scope.h"
#include "support/Temp_Folder.h"
#include "support/Test_Bytes.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

TEST(RenameFile, NamesThatDifferOnlyInCaseAreTwoFiles)
{
    Temp_Folder temp;
    Write_File(temp.Path() / "target.txt", "x");
    EXPECT_TRUE(Rename_File(temp.File("target.txt"), temp.File("TARGET.txt")));
    EXPECT_TRUE(std::filesystem::exists(temp.Path() / "TARGET.txt"));
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / "target.txt"));
}

// /dev/shm is a memory file system of its own, so a move from the temporary folder crosses volumes.
TEST(RenameFile, MovesAcrossFileSystemsByCopyAndLeavesNoPartialFile)
{
    Temp_Folder temp;
    char pattern[] = "/dev/shm/orv-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path other = pattern;
    struct stat here {}, there {};
    ASSERT_EQ(stat(temp.Path().c_str(), &here), 0);
    ASSERT_EQ(stat(other.c_str(), &there), 0);
    ASSERT_NE(here.st_dev, there.st_dev) << "the test needs /dev/shm on a file system of its own";

    const std::string content(300 * 1024, 'z');
    Write_File(temp.Path() / "report.pdf", content);
    std::filesystem::permissions(temp.Path() / "report.pdf", std::filesystem::perms(0640));
    Write_File(other / "report.pdf", "an older copy");
    EXPECT_TRUE(Rename_File(temp.File("report.pdf"), From_Os_Path((other / "report.pdf").string())));
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / "report.pdf"));
    std::ifstream in(other / "report.pdf", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), content);
    EXPECT_EQ(std::filesystem::status(other / "report.pdf").permissions(), std::filesystem::perms(0640));
    // Into a missing folder: the source stays.
    Write_File(temp.Path() / "kept.txt", "kept");
    EXPECT_FALSE(Rename_File(temp.File("kept.txt"), From_Os_Path((other / "missing" / "kept.txt").string())));
    EXPECT_TRUE(std::filesystem::exists(temp.Path() / "kept.txt"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(other), {}), 1);
    std::filesystem::remove_all(other);
}

TEST(ForceFolders, ANetworkPathNeverReachesTheRoot)
{
    Temp_Folder temp;
    // The server part would otherwise land at the root here.
    const std::string server = "orv-test-server-" + temp.Path().filename().string();
    EXPECT_FALSE(Force_Folders(u"\\\\" + From_Os_Path(server) + u"\\share\\x\\"));
    EXPECT_FALSE(std::filesystem::exists("/" + server));
}

TEST(FileInfo, WriteTimeIsSetAsUtcAndReadAsLocal)
{
    Temp_Folder temp;
    Write_File(temp.Path() / "t.txt", "x");
    const char* saved = std::getenv("TZ");
    const std::string saved_tz = saved ? saved : "";
    setenv("TZ", "EST5", 1);  // a fixed zone five hours behind UTC, without summer time
    tzset();
    const TDateTime moment = Encode_Date(2020, 6, 1) + Encode_Time(12, 0, 0, 250);
    EXPECT_TRUE(Set_File_Write_Time_UTC(temp.File("t.txt"), moment));
    const TDateTime local = File_Info(temp.File("t.txt")).Write_Time;
    if (saved)
        setenv("TZ", saved_tz.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    EXPECT_NEAR(local, moment - 5.0 / 24.0, 1e-8);
    EXPECT_FALSE(Set_File_Write_Time_UTC(temp.File("missing"), moment));
}

TEST(FolderOperations, DeleteFolderTreeRemovesLinksWithoutFollowingThem)
{
    Temp_Folder temp, outside;
    Write_File(outside.Path() / "keep.txt", "k");
    std::filesystem::create_directories(temp.Path() / "tree" / "x");
    std::filesystem::create_directory_symlink(outside.Path(), temp.Path() / "tree" / "link");
    std::filesystem::create_directory_symlink(outside.Path(), temp.Path() / "tree" / "x" / "deeper_link");
    EXPECT_TRUE(Delete_Folder_Tree(temp.Folder() + u"tree/"));
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / "tree"));
    EXPECT_TRUE(std::filesystem::exists(outside.Path() / "keep.txt"));
}

// The probe deletes a tree while a preloaded library swaps its sub-folder for a link to a folder
// outside right after the probe has checked that it is a folder. A walk that opens the path it checked
// follows the link and empties the folder outside; one that opens what it checked without following
// links removes the link only.
TEST(FolderOperations, DeleteFolderTreeNeverFollowsAFolderSwappedForALink)
{
    Temp_Folder temp, outside;
    Write_File(outside.Path() / "bait.txt", "b");
    const auto tree = temp.Path() / "tree";
    std::filesystem::create_directories(tree / "sub" / "deeper");
    Write_File(tree / "sub" / "deeper" / "f.txt", "x");
    Child_Process probe({ORV_PLATFORM_PROBE, "delete-tree", tree.string()},
                        {{"LD_PRELOAD", ORV_SWAP_ON_CHECK},
                         // Under AddressSanitizer the preloaded library comes before its runtime.
                         {"ASAN_OPTIONS", "verify_asan_link_order=0"},
                         {"ORV_SWAP_PATH", (tree / "sub").string()},
                         {"ORV_SWAP_TARGET", outside.Path().string()}});
    EXPECT_EQ(probe.Wait(), 0);
    EXPECT_TRUE(std::filesystem::exists(tree / "sub.aside")) << "the folder was never swapped";
    EXPECT_TRUE(std::filesystem::exists(outside.Path() / "bait.txt"));
    EXPECT_FALSE(std::filesystem::exists(tree / "sub"));
}

TEST(RegularLocalFile, PipesDevicesAndLinksToThemAreNoFiles)
{
    Temp_Folder temp;
    std::ofstream(temp.Path() / "picture.png") << "png";
    ASSERT_EQ(mkfifo((temp.Path() / "pipe.png").c_str(), 0600), 0);
    std::filesystem::create_symlink(temp.Path() / "picture.png", temp.Path() / "link.png");
    std::filesystem::create_symlink("/dev/zero", temp.Path() / "zero.png");
    struct Case {
        std::u16string path;
        bool regular;
    };
    for (const Case& c : {Case{temp.File("link.png"), true}, Case{temp.File("pipe.png"), false},
                          Case{temp.File("zero.png"), false}, Case{u"/dev/zero", false},
                          Case{u"/" + std::u16string(5000, u'a'), false}}) {
        EXPECT_EQ(Is_Regular_Local_File(c.path), c.regular) << std::string(c.path.begin(), c.path.end());
    }
}

TEST(FolderOperations, DeleteFolderTreeRefusesEmptyRelativeRootAndHome)
{
    Temp_Folder home;
    Write_File(home.Path() / "precious.txt", "p");
    std::filesystem::create_directory(home.Path() / "work");
    Env_Scope env;
    env.Set("HOME", home.Path().string());
    const std::string relative = std::filesystem::relative(home.Path() / "work").string();
    for (const std::u16string& path : {std::u16string(), std::u16string(u"/"), std::u16string(u"//"),
                                       From_Os_Path(relative), From_Os_Path(home.Path().string()),
                                       home.Folder(), home.Folder() + u"work/.."})
        EXPECT_FALSE(Delete_Folder_Tree(path)) << Os_Path(path);
    EXPECT_TRUE(std::filesystem::exists(home.Path() / "precious.txt"));
    EXPECT_TRUE(std::filesystem::exists(home.Path() / "work"));
    EXPECT_TRUE(Delete_Folder_Tree(home.Folder() + u"work"));
}
