#include "platform/Date_Time.h"
#include "platform/File_Handles.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "support/Child_Process.h"
#include "support/Env_Scope.h"
#include "support/Log_Capture.h"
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

namespace {

// A file no one may remove, root included: the proc file system refuses every unlink.
const std::u16string Undeletable = u"/proc/self/status";

// Counts the pauses between attempts instead of sleeping through them.
class Counted_Pauses {
public:
    Counted_Pauses()
    {
        Set_File_Retry_Pause([this](std::chrono::milliseconds pause) {
            ++count_;
            last_ = pause;
        });
    }
    ~Counted_Pauses() { Set_File_Retry_Pause(nullptr); }
    int Count() const { return count_; }
    std::chrono::milliseconds Last() const { return last_; }

private:
    int count_ = 0;
    std::chrono::milliseconds last_{0};
};

}  // namespace

TEST(DeleteFile, MissingFileCountsAsDeletedAndLogsNothing)
{
    Log_Capture log;
    Temp_Folder temp;
    Counted_Pauses pauses;
    EXPECT_TRUE(Delete_File(temp.File("missing.txt"), 5));
    EXPECT_TRUE(Delete_File(temp.File("no/such/folder.txt"), 5));
    EXPECT_EQ(pauses.Count(), 0);
    EXPECT_EQ(log.Bytes(), "");
}

TEST(DeleteFile, RemovesAFile)
{
    Temp_Folder temp;
    Write_File(temp.Path() / "a.txt", "abc");
    EXPECT_TRUE(Delete_File(temp.File("a.txt")));
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / "a.txt"));
}

TEST(DeleteFile, AttemptsAreClampedAndFailureIsLogged)
{
    struct Case {
        int attempts;
        int pauses;
    };
    for (Case c : {Case{0, 0}, Case{1, 0}, Case{3, 2}, Case{50, 19}}) {
        Log_Capture log;
        Counted_Pauses pauses;
        EXPECT_FALSE(Delete_File(Undeletable, c.attempts));
        EXPECT_EQ(pauses.Count(), c.pauses) << c.attempts << " attempts";
        EXPECT_TRUE(log.Holds(" UTC:  Delete_File failed on /proc/self/status\r\n"));
    }
    Counted_Pauses pauses;
    Delete_File(Undeletable, 2);
    EXPECT_EQ(pauses.Last(), std::chrono::milliseconds(500));
}

TEST(RenameFile, MovesReplacesAndFails)
{
    Log_Capture log;
    Temp_Folder temp;
    Counted_Pauses pauses;
    Write_File(temp.Path() / "old.txt", "new content");
    Write_File(temp.Path() / "target.txt", "old content");
    EXPECT_TRUE(Rename_File(temp.File("old.txt"), temp.File("target.txt")));
    std::ifstream in(temp.Path() / "target.txt");
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "new content");

    EXPECT_TRUE(Rename_File(temp.File("target.txt"), temp.File("target.txt")));
    EXPECT_FALSE(Rename_File(temp.File("missing.txt"), temp.File("x.txt"), 20));
    EXPECT_EQ(pauses.Count(), 0);

    // Names that differ only in case are two files here, so the rename really happens.
    EXPECT_TRUE(Rename_File(temp.File("target.txt"), temp.File("TARGET.txt")));
    EXPECT_TRUE(std::filesystem::exists(temp.Path() / "TARGET.txt"));
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / "target.txt"));

    // A move that fails (a folder cannot replace a file) leaves the existing target as it was.
    std::filesystem::create_directory(temp.Path() / "folder");
    EXPECT_FALSE(Rename_File(temp.File("folder"), temp.File("TARGET.txt"), 1));
    EXPECT_TRUE(std::filesystem::is_regular_file(temp.Path() / "TARGET.txt"));

    const std::u16string source = temp.File("TARGET.txt");
    const std::u16string unreachable = temp.File("no/folder/x.txt");
    EXPECT_FALSE(Rename_File(source, unreachable, 5));
    EXPECT_EQ(pauses.Count(), 4);
    const std::string line = " UTC:  Rename_File failed on \"" + Os_Path(source) + "\" to \"" + Os_Path(unreachable) + "\"\r\n";
    EXPECT_TRUE(log.Holds(line)) << log.Bytes();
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

TEST(ForceFolders, CreatesMissingLevels)
{
    Temp_Folder temp;
    const std::u16string deep = temp.Folder() + u"one/two/three/";
    EXPECT_TRUE(Force_Folders(deep));
    EXPECT_TRUE(Folder_Exists(deep));
    EXPECT_TRUE(Force_Folders(deep));  // existing: true at once
    EXPECT_TRUE(Force_Folders(temp.Folder() + u"back\\slash\\"));
    EXPECT_TRUE(std::filesystem::is_directory(temp.Path() / "back" / "slash"));

    Write_File(temp.Path() / "file", "x");
    EXPECT_FALSE(Force_Folders(temp.Folder() + u"file/below/"));
    for (std::u16string_view refused : {u"relative/path", u"./x/y", u"../missing", u"/a", u""})
        EXPECT_FALSE(Force_Folders(refused)) << Os_Path(refused);
    // A network path never reaches the server part, which would otherwise land at the root here.
    const std::string server = "orv-test-server-" + temp.Path().filename().string();
    EXPECT_FALSE(Force_Folders(u"\\\\" + From_Os_Path(server) + u"\\share\\x\\"));
    EXPECT_FALSE(std::filesystem::exists("/" + server));
}

TEST(FileInfo, SizeTimeAndWildcards)
{
    Temp_Folder temp;
    Write_File(temp.Path() / "b.log", "12");
    Write_File(temp.Path() / "c.log", "123");
    Write_File(temp.Path() / "empty.dat", "");

    TqFile_Info info = File_Info(temp.File("c.log"));
    EXPECT_TRUE(info.Found);
    EXPECT_EQ(info.Size, 3);
    EXPECT_FALSE(info.Is_Folder);
    EXPECT_TRUE(File_Info(temp.File("*.LOG")).Found);
    EXPECT_EQ(File_Info(temp.File("?.log")).Size, 2);  // the first match in name order
    EXPECT_FALSE(File_Info(temp.File("*.none")).Found);
    EXPECT_FALSE(File_Info(temp.File("missing")).Found);

    EXPECT_FALSE(File_Exists(temp.File("b.log"), 3));
    EXPECT_TRUE(File_Exists(temp.File("c.log"), 3));
    EXPECT_TRUE(File_Exists(temp.File("empty.dat"), 0));
    EXPECT_TRUE(Folder_Exists(temp.Folder()));
    EXPECT_FALSE(Folder_Exists(temp.File("c.log")));
    EXPECT_FALSE(Folder_Exists(u""));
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

TEST(FolderOperations, DeleteByMaskTreeAndList)
{
    Temp_Folder temp;
    Temp_Folder outside;
    Write_File(outside.Path() / "keep.txt", "k");
    for (const char* name : {"a.tmp", "B.TMP", ".hidden.tmp", "c.txt", "d.Txt"})
        Write_File(temp.Path() / name, "x");
    std::filesystem::create_directory(temp.Path() / "e.tmp");

    Delete_Files_By_Mask(temp.Folder(), u"*.tmp");
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / "a.tmp"));
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / "B.TMP"));
    EXPECT_TRUE(std::filesystem::exists(temp.Path() / ".hidden.tmp"));
    EXPECT_TRUE(std::filesystem::exists(temp.Path() / "e.tmp"));

    EXPECT_EQ(List_Files(temp.Folder(), u"*.txt", true), u"c.txt\r\nd.txt");
    EXPECT_EQ(List_Files(temp.Folder(), u"*.TXT", false), u"c\r\nd");
    EXPECT_EQ(List_Files(temp.Folder(), u"*.txt", true, true), u"c.txt");
    EXPECT_EQ(List_Files(temp.Folder(), u"*.none", true), u"");

    std::filesystem::create_directories(temp.Path() / "tree" / "x" / "y");
    Write_File(temp.Path() / "tree" / "x" / "y" / "f", "x");
    Write_File(temp.Path() / "tree" / "g", "x");
    std::filesystem::create_directory_symlink(outside.Path(), temp.Path() / "tree" / "link");
    EXPECT_TRUE(Delete_Folder_Tree(temp.Folder() + u"tree/"));
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / "tree"));
    EXPECT_TRUE(std::filesystem::exists(outside.Path() / "keep.txt"));  // links are removed, not followed
    EXPECT_FALSE(Delete_Folder_Tree(temp.Folder() + u"tree/"));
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

TEST(RegularLocalFile, OnlyRegularFilesOnThisMachinePass)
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
    for (const Case& c : {Case{temp.File("picture.png"), true}, Case{temp.File("link.png"), true},
                          Case{temp.File("pipe.png"), false}, Case{temp.File("zero.png"), false},
                          Case{temp.File("missing.png"), false}, Case{temp.Folder(), false},
                          Case{temp.Folder() + u"*.png", false}, Case{u"/dev/zero", false}, Case{u"", false},
                          Case{u"http://server/picture.png", false}, Case{u"file:///etc/passwd", false},
                          Case{u"\\\\server\\share\\picture.png", false}, Case{u"//server/share/picture.png", false},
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

TEST(CloseHandle, ClosesOnceAndLogsFailures)
{
    Log_Capture log;
    Temp_Folder temp;
    TqFile_Handle none = No_File_Handle;
    EXPECT_TRUE(Close_Handle(none, u"none"));
    TqFile_Handle handle = Open_File_Handle(temp.File("h"), 2);
    ASSERT_NE(handle, No_File_Handle);
    const TqFile_Handle number = handle;
    EXPECT_TRUE(Close_Handle(handle, u"first"));
    EXPECT_EQ(handle, No_File_Handle);
    TqFile_Handle stale = number;  // already closed
    EXPECT_FALSE(Close_Handle(stale, u"Stale_Label"));
    EXPECT_EQ(stale, No_File_Handle);
    // EBADF (0009) on Linux, ERROR_INVALID_HANDLE (0006) on Windows.
    EXPECT_TRUE(log.Holds(" UTC:  Stale_Label; Close_Handle Error Code (hex): 000"));
}

TEST(MatchesMask, WindowsStyle)
{
    struct Case {
        std::u16string_view name, mask;
        bool matches;
    };
    const Case cases[] = {
        {u"a.txt", u"*.*", true},      {u"noext", u"*.*", true},     {u"a.TXT", u"*.txt", true},
        {u"a.txt.bak", u"*.txt", false}, {u"ab", u"a?", true},       {u"a", u"a?", false},
        {u"abc", u"a*c", true},        {u"abxbc", u"a*bc", true},    {u"", u"*", true},
        {u"setup.exe", u"SET*.EXE", true}, {u"x", u"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Matches_Mask(c.name, c.mask), c.matches) << Os_Path(c.name) << " ~ " << Os_Path(c.mask);
}
