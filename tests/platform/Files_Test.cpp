// File operations that behave alike on every platform; linux/ and windows/ beside this file test what
// each platform adds (links, FIFOs and time zones on Linux; sharing, attributes and drives on Windows).

#include "platform/File_Handles.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Unicode.h"
#include "support/Log_Capture.h"
#include "support/Temp_Folder.h"
#include "support/Test_Bytes.h"
#include "Undeletable_File.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Counts the pauses between attempts instead of sleeping through them.
class Counted_Pauses {
public:
    // Replaces the global pause hook; only the latest instance counts, and destroying any instance
    // resets the hook to nullptr.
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

// A missing file, or even a missing folder above it, counts as deleted: no retries and no log
// line.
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

// The number of pauses shows the number of attempts: 0 and 1 give one attempt, 3 gives three, and
// 50 is cut to 20, so 19 pauses. Every failed call logs the path.
TEST(DeleteFile, AttemptsAreClampedAndFailureIsLogged)
{
    struct Case {
        int attempts;
        int pauses;
    };
    Undeletable_File undeletable;
    for (Case c : {Case{0, 0}, Case{1, 0}, Case{3, 2}, Case{50, 19}}) {
        // Declared inside the loop, so each case counts only its own pauses; the object's
        // destructor clears the hook before the next case and before the object declared after the
        // loop.
        Log_Capture log;
        Counted_Pauses pauses;
        EXPECT_FALSE(Delete_File(undeletable.Path(), c.attempts));
        EXPECT_EQ(pauses.Count(), c.pauses) << c.attempts << " attempts";
        EXPECT_TRUE(log.Holds(" UTC:  Delete_File failed on " + Wide_To_Utf8(undeletable.Path()) + "\r\n"));
    }
    Counted_Pauses pauses;
    Delete_File(undeletable.Path(), 2);
    // Attempts are spaced 500 ms apart.
    EXPECT_EQ(pauses.Last(), std::chrono::milliseconds(500));
}

TEST(RenameFile, MovesReplacesAndFails)
{
    Log_Capture log;
    Temp_Folder temp;
    Counted_Pauses pauses;
    Write_File(temp.Path() / "old.txt", "new content");
    Write_File(temp.Path() / "target.txt", "old content");
    // Renaming onto an existing file replaces it, so the target then holds the source's content.
    EXPECT_TRUE(Rename_File(temp.File("old.txt"), temp.File("target.txt")));
    std::ifstream in(temp.Path() / "target.txt");
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "new content");

    // A rename onto the same name succeeds. A missing source fails without retrying, even with 20
    // attempts allowed.
    EXPECT_TRUE(Rename_File(temp.File("target.txt"), temp.File("target.txt")));
    EXPECT_FALSE(Rename_File(temp.File("missing.txt"), temp.File("x.txt"), 20));
    EXPECT_EQ(pauses.Count(), 0);

    // A move that fails (a folder cannot replace a file) leaves the existing target as it was.
    std::filesystem::create_directory(temp.Path() / "folder");
    EXPECT_FALSE(Rename_File(temp.File("folder"), temp.File("target.txt"), 1));
    EXPECT_TRUE(std::filesystem::is_regular_file(temp.Path() / "target.txt"));

    const std::u16string source = temp.File("target.txt");
    const std::u16string unreachable = temp.File("no/folder/x.txt");
    // A target folder that does not exist is retried, so 5 attempts add 4 pauses to the count of 0
    // so far, and the log quotes both paths.
    EXPECT_FALSE(Rename_File(source, unreachable, 5));
    EXPECT_EQ(pauses.Count(), 4);
    const std::string line =
        " UTC:  Rename_File failed on \"" + Wide_To_Utf8(source) + "\" to \"" + Wide_To_Utf8(unreachable) + "\"\r\n";
    EXPECT_TRUE(log.Holds(line)) << log.Bytes();
}

TEST(ForceFolders, CreatesMissingLevels)
{
    Temp_Folder temp;
    const std::u16string deep = temp.Folder() + u"one/two/three/";
    // Every missing level is created. A trailing separator is accepted, and backslashes also
    // separate levels.
    EXPECT_TRUE(Force_Folders(deep));
    EXPECT_TRUE(Folder_Exists(deep));
    EXPECT_TRUE(Force_Folders(deep));  // existing: true at once
    EXPECT_TRUE(Force_Folders(temp.Folder() + u"back\\slash\\"));
    EXPECT_TRUE(std::filesystem::is_directory(temp.Path() / "back" / "slash"));

    Write_File(temp.Path() / "file", "x");
    // Fails when a level is an existing file, and for relative or empty paths, and for "/a".
    EXPECT_FALSE(Force_Folders(temp.Folder() + u"file/below/"));
    for (std::u16string_view refused : {u"relative/path", u"./x/y", u"../missing", u"/a", u""})
        EXPECT_FALSE(Force_Folders(refused)) << Os_Path(refused);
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
    // Masks match without regard to case; "?.log" matches one character, so b.log, the first
    // match, gives size 2.
    EXPECT_TRUE(File_Info(temp.File("*.LOG")).Found);
    EXPECT_EQ(File_Info(temp.File("?.log")).Size, 2);  // the first match in name order
    EXPECT_FALSE(File_Info(temp.File("*.none")).Found);
    EXPECT_FALSE(File_Info(temp.File("missing")).Found);

    // The second argument is a minimum size: b.log, with 2 bytes, fails against 3, while an empty
    // file passes with 0.
    EXPECT_FALSE(File_Exists(temp.File("b.log"), 3));
    EXPECT_TRUE(File_Exists(temp.File("c.log"), 3));
    EXPECT_TRUE(File_Exists(temp.File("empty.dat"), 0));
    EXPECT_TRUE(Folder_Exists(temp.Folder()));
    EXPECT_FALSE(Folder_Exists(temp.File("c.log")));
    EXPECT_FALSE(Folder_Exists(u""));
}

TEST(FolderOperations, DeleteByMaskTreeAndList)
{
    Temp_Folder temp;
    for (const char* name : {"a.tmp", "B.TMP", ".hidden.tmp", "c.txt", "d.Txt"})
        Write_File(temp.Path() / name, "x");
    std::filesystem::create_directory(temp.Path() / "e.tmp");

    // The mask ignores case ("B.TMP" goes), but names starting with a dot and folders are kept.
    Delete_Files_By_Mask(temp.Folder(), u"*.tmp");
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / "a.tmp"));
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / "B.TMP"));
    EXPECT_TRUE(std::filesystem::exists(temp.Path() / ".hidden.tmp"));
    EXPECT_TRUE(std::filesystem::exists(temp.Path() / "e.tmp"));

    // Names are joined by CRLF and "d.Txt" is listed as "d.txt". With false, the extensions are
    // dropped, and the fourth argument true returns only the first match.
    EXPECT_EQ(List_Files(temp.Folder(), u"*.txt", true), u"c.txt\r\nd.txt");
    EXPECT_EQ(List_Files(temp.Folder(), u"*.TXT", false), u"c\r\nd");
    EXPECT_EQ(List_Files(temp.Folder(), u"*.txt", true, true), u"c.txt");
    EXPECT_EQ(List_Files(temp.Folder(), u"*.none", true), u"");

    std::filesystem::create_directories(temp.Path() / "tree" / "x" / "y");
    Write_File(temp.Path() / "tree" / "x" / "y" / "f", "x");
    Write_File(temp.Path() / "tree" / "g", "x");
    // Removes nested folders along with their files. A second call fails because the tree is
    // already gone.
    EXPECT_TRUE(Delete_Folder_Tree(temp.Folder() + u"tree/"));
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / "tree"));
    EXPECT_FALSE(Delete_Folder_Tree(temp.Folder() + u"tree/"));
}

TEST(RegularLocalFile, OnlyRegularFilesOnThisMachinePass)
{
    Temp_Folder temp;
    std::ofstream(temp.Path() / "picture.png") << "png";
    struct Case {
        std::u16string path;
        bool regular;
    };
    // Only an existing regular file passes. Folders, wildcards, empty text, web and file
    // addresses, network shares in either slash form, and an overlong name all fail.
    for (const Case& c : {Case{temp.File("picture.png"), true}, Case{temp.File("missing.png"), false},
                          Case{temp.Folder(), false}, Case{temp.Folder() + u"*.png", false}, Case{u"", false},
                          Case{u"http://server/picture.png", false}, Case{u"file:///etc/passwd", false},
                          Case{u"\\\\server\\share\\picture.png", false}, Case{u"//server/share/picture.png", false},
                          Case{temp.Folder() + std::u16string(5000, u'a'), false}}) {
        EXPECT_EQ(Is_Regular_Local_File(c.path), c.regular) << Wide_To_Utf8(c.path);
    }
}

TEST(CloseHandle, ClosesOnceAndLogsFailures)
{
    Log_Capture log;
    Temp_Folder temp;
    TqFile_Handle none = No_File_Handle;
    // No_File_Handle closes at once with success.
    EXPECT_TRUE(Close_Handle(none, u"none"));
    TqFile_Handle handle = Open_File_Handle(temp.File("h"), 2);
    ASSERT_NE(handle, No_File_Handle);
    const TqFile_Handle number = handle;
    // Closing resets the variable to No_File_Handle, so a second close through it does nothing.
    EXPECT_TRUE(Close_Handle(handle, u"first"));
    EXPECT_EQ(handle, No_File_Handle);
    TqFile_Handle stale = number;  // already closed
    // A stale handle fails, is still reset, and logs the label with the error code in hex.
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
    // Matching ignores case and must cover the whole name. "*" takes any run, even across a dot or
    // none ("noext" matches "*.*"), and "?" takes exactly one character. An empty mask matches
    // nothing.
    const Case cases[] = {
        {u"a.txt", u"*.*", true},      {u"noext", u"*.*", true},     {u"a.TXT", u"*.txt", true},
        {u"a.txt.bak", u"*.txt", false}, {u"ab", u"a?", true},       {u"a", u"a?", false},
        {u"abc", u"a*c", true},        {u"abxbc", u"a*bc", true},    {u"", u"*", true},
        {u"setup.exe", u"SET*.EXE", true}, {u"x", u"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Matches_Mask(c.name, c.mask), c.matches) << Os_Path(c.name) << " ~ " << Os_Path(c.mask);
}
