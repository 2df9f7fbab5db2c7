// What files do on Windows beyond the portable tests: sharing between two processes, attributes,
// names without case, drive paths, devices and file times.

#include "platform/Date_Time.h"
#include "platform/File_Handles.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Special_Folder.h"
#include "platform/Unicode.h"
#include "support/Child_Process.h"
#include "support/Temp_Folder.h"
#include "support/Test_Bytes.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>

namespace {

// On Windows wchar_t holds UTF-16 units just like char16_t, so the buffer is reused as it is. The
// pointer is valid only while text lives.
const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

struct Sharing_Case {
    uint8_t holder;  // the mode another process holds the file in
    uint8_t second;  // the mode this process then asks for
    bool allowed;
};

// The modes' sharing is the system's own, so it holds between processes: what one holds decides what
// another may open, and a file held in any mode is in use and cannot be deleted.
TEST(FileSharing, AModeHeldByAnotherProcessDecidesWhatThisOneMayOpen)
{
    Temp_Folder temp;
    const std::u16string file = temp.File("shared.txt");
    // Holder modes 0 and 3 each let a second open in 0 or 3 but refuse 1. Holder mode 1 refuses
    // every second mode.
    const Sharing_Case cases[] = {
        {0, 0, true},  {0, 3, true},  {0, 1, false}, {3, 0, true},  {3, 3, true},
        {3, 1, false}, {1, 0, false}, {1, 1, false}, {1, 3, false},
    };
    for (const Sharing_Case& c : cases) {
        // Rewrites the file each round so that every case starts from the same content.
        Write_File(temp.Path() / "shared.txt", "content");
        // Read_Line waits for "held", so the second open happens only while the probe keeps the
        // file.
        Child_Process holder({ORV_PLATFORM_PROBE, "hold", Wide_To_Utf8(file), std::to_string(c.holder)});
        ASSERT_EQ(holder.Read_Line(), "held") << int(c.holder);
        TqFile_Handle second = Open_File_Handle(file, c.second);
        EXPECT_EQ(second != No_File_Handle, c.allowed) << int(c.holder) << " then " << int(c.second);
        Close_Handle(second, u"second");
        // Whatever the holder's mode, the file counts as in use and cannot be deleted.
        EXPECT_TRUE(File_In_Use(file)) << int(c.holder);
        EXPECT_FALSE(Delete_File(file, 1)) << int(c.holder);
        // Closing the probe's input lets it release the file and end with exit code 0 before the
        // next round.
        holder.Close_Input();
        EXPECT_EQ(holder.Wait(), 0);
    }
    // Once every holder has gone, the file is free. Deleting it here also frees the name for the
    // creator below.
    EXPECT_FALSE(File_In_Use(file));
    EXPECT_TRUE(Delete_File(file, 1));

    // A file another process created is its alone until it lets go.
    Child_Process creator({ORV_PLATFORM_PROBE, "hold", Wide_To_Utf8(file), "2"});
    ASSERT_EQ(creator.Read_Line(), "held");
    // Every mode the loop above used is refused while the creator holds the file.
    for (uint8_t mode : {0, 1, 3})
        EXPECT_EQ(Open_File_Handle(file, mode), No_File_Handle) << int(mode);
    EXPECT_EQ(Open_File_Handle(file, 2), No_File_Handle);  // created anew only under a free name
}

TEST(FileSharing, DevicesAndFoldersAreNoFiles)
{
    Temp_Folder temp;
    for (const std::u16string& path : {std::u16string(u"NUL"), std::u16string(u"CON"), std::u16string(u"\\\\.\\NUL"),
                                       temp.Folder()}) {
        for (uint8_t mode : {0, 1, 3})
            EXPECT_EQ(Open_File_Handle(path, mode), No_File_Handle) << Wide_To_Utf8(path) << " " << int(mode);
        EXPECT_FALSE(Is_Regular_Local_File(path)) << Wide_To_Utf8(path);
    }
}

TEST(FilesOnWindows, ReadOnlyFilesAreDeletedAndNamesIgnoreCase)
{
    Temp_Folder temp;
    Write_File(temp.Path() / "locked.txt", "x");
    // Making the file read-only shows that Delete_File removes it regardless.
    ASSERT_TRUE(SetFileAttributesW(Wide(temp.File("locked.txt")), FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(Delete_File(temp.File("locked.txt")));
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / "locked.txt"));

    // One file whatever the case: the rename is done at once, and the name stays as it was.
    Write_File(temp.Path() / "target.txt", "x");
    // The rename only changes case, and it reports success although the listing keeps the old
    // name.
    EXPECT_TRUE(Rename_File(temp.File("target.txt"), temp.File("TARGET.TXT")));
    // The folder holds just this file, since locked.txt was deleted above, so the first entry is
    // it.
    EXPECT_EQ(std::filesystem::directory_iterator(temp.Path())->path().filename().string(), "target.txt");
    EXPECT_TRUE(File_Exists(temp.File("TARGET.TXT"), 1));
}

TEST(FilesOnWindows, FoldersEndWithABackslashAndDrivePathsAreCreated)
{
    Temp_Folder temp;
    // A backslash is added only when no separator ends the path; a trailing forward slash counts
    // as one.
    EXPECT_EQ(Add_Backslash(u"C:\\x"), u"C:\\x\\");
    EXPECT_EQ(Add_Backslash(u"C:/x/"), u"C:/x/");
    EXPECT_EQ(Os_Path(u"C:/a/b"), "C:\\a\\b");
    EXPECT_EQ(temp.Folder().back(), u'\\');
    EXPECT_TRUE(Program_Path().ends_with(u".exe")) << Wide_To_Utf8(Program_Path());
    EXPECT_TRUE(Folder_Exists(Program_Folder()));
    EXPECT_EQ(Program_Folder().back(), u'\\');

    // Mixed separators and a trailing backslash still give all three levels.
    const std::u16string deep = temp.Folder() + u"one\\two/three\\";
    EXPECT_TRUE(Force_Folders(deep));
    EXPECT_TRUE(std::filesystem::is_directory(temp.Path() / "one" / "two" / "three"));
    // Only full paths starting with a drive letter are created. Drive-relative,
    // rooted-without-drive, relative and dot-relative paths are refused.
    for (std::u16string_view refused : {u"C:relative\\x", u"\\a\\b", u"relative\\x", u".\\x"})
        EXPECT_FALSE(Force_Folders(refused)) << Wide_To_Utf8(refused);
}

TEST(FilesOnWindows, DeleteFolderTreeRefusesRootsAndRelativePaths)
{
    Temp_Folder temp;
    std::filesystem::create_directories(temp.Path() / "tree" / "a" / "b");
    Write_File(temp.Path() / "tree" / "a" / "b" / "f.txt", "x");
    Write_File(temp.Path() / "tree" / "g.txt", "x");
    // A read-only file inside the tree must not stop its deletion.
    SetFileAttributesW(Wide(temp.File("tree\\g.txt")), FILE_ATTRIBUTE_READONLY);
    for (std::u16string_view refused : {u"", u"C:\\", u"C:", u"Z:\\", u"tree", u"\\\\"})
        EXPECT_FALSE(Delete_Folder_Tree(refused)) << Wide_To_Utf8(refused);
    EXPECT_TRUE(Delete_Folder_Tree(temp.Folder() + u"tree\\"));
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / "tree"));
}

TEST(FilesOnWindows, DeleteFolderTreeRemovesALinkWithoutEnteringIt)
{
    Temp_Folder temp, outside;
    Write_File(outside.Path() / "keep.txt", "k");
    std::filesystem::create_directories(temp.Path() / "tree");
    std::error_code error;
    // The error_code overload reports a missing right to make links without throwing, so the test
    // is skipped instead of failing.
    std::filesystem::create_directory_symlink(outside.Path(), temp.Path() / "tree" / "link", error);
    if (error)
        GTEST_SKIP() << "no folder link can be made here (" << error.message() << ")";
    EXPECT_TRUE(Delete_Folder_Tree(temp.Folder() + u"tree"));
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / "tree"));
    // The file behind the link survives, which shows the deletion removed the link without
    // entering it.
    EXPECT_TRUE(std::filesystem::exists(outside.Path() / "keep.txt"));
}

TEST(FilesOnWindows, WriteTimesAreSetAsUtcAndReadAsLocal)
{
    Temp_Folder temp;
    Write_File(temp.Path() / "t.txt", "x");
    const TDateTime moment = Encode_Date(2020, 6, 1) + Encode_Time(12, 0, 0, 250);
    ASSERT_TRUE(Set_File_Write_Time_UTC(temp.File("t.txt"), moment));
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // FILETIME fields are stored as UTC, and FileTimeToSystemTime does no time-zone shift, so the
    // fields must equal the moment exactly.
    ASSERT_TRUE(GetFileAttributesExW(Wide(temp.File("t.txt")), GetFileExInfoStandard, &data));
    SYSTEMTIME written{}, accessed{};
    FileTimeToSystemTime(&data.ftLastWriteTime, &written);
    FileTimeToSystemTime(&data.ftLastAccessTime, &accessed);
    // The access time is checked with the same values, so it is set together with the write time.
    for (const SYSTEMTIME& time : {written, accessed}) {
        EXPECT_EQ(time.wYear, 2020);
        EXPECT_EQ(time.wMonth, 6);
        EXPECT_EQ(time.wDay, 1);
        EXPECT_EQ(time.wHour, 12);
        EXPECT_EQ(time.wMilliseconds, 250);
    }
    // File_Info reports local time, so the value read back equals the moment converted from UTC.
    EXPECT_NEAR(File_Info(temp.File("t.txt")).Write_Time, Local_From_UTC(moment), 1e-8);
    EXPECT_FALSE(Set_File_Write_Time_UTC(temp.File("missing"), moment));
}

TEST(FilesOnWindows, ShellFoldersEndWithABackslash)
{
    for (int csidl : {CSIDL_DESKTOP, CSIDL_PROGRAMS, CSIDL_PERSONAL, CSIDL_STARTUP, CSIDL_STARTMENU,
                      CSIDL_LOCAL_APPDATA, CSIDL_PROGRAM_FILES}) {
        const std::u16string folder = Special_Folder(csidl);
        ASSERT_FALSE(folder.empty()) << csidl;
        EXPECT_EQ(folder.back(), u'\\') << csidl;
        // The second character is ':', so each shell folder is a drive path.
        EXPECT_EQ(folder[1], u':') << csidl;
    }
    // A value outside the list above gives an empty text.
    EXPECT_EQ(Special_Folder(99), u"");
    EXPECT_EQ(Local_AppData_Folder(), Special_Folder(CSIDL_LOCAL_APPDATA));
    for (const std::u16string& folder : {Home_Folder(), Config_Folder(), Downloads_Folder(), Documents_Folder()})
        EXPECT_EQ(folder.empty() ? u'?' : folder.back(), u'\\') << Wide_To_Utf8(folder);
}

}  // namespace
