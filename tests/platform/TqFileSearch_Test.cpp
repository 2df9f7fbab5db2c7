/*
 * Tests TqFileSearch, which walks SearchPath, into subfolders while AllFolders is set, and calls
 * OnFoundFile for each entry matching SearchMask. Each call gives the entry's folder path ending
 * in a backslash, its name, size, UTC write time, a directory flag and attribute letters. The
 * fixture records every call in found, and its handler sets stop at the name in stop_at; the stop
 * ends the whole search and makes Execute return false.
 */
#include "platform/Date_Time.h"
#include "platform/Paths.h"
#include "platform/TqFileSearch.h"

#include "support/Temp_Folder.h"
#include "support/Test_Bytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Found {
    std::u16string Path;
    std::u16string Name;
    int64_t Size = 0;
    TDateTime Time = 0;
    bool Directory = false;
    std::u16string Attr;
};

class TqFileSearch_Test : public testing::Test {
protected:
    TqFileSearch_Test()
    {
        search.SearchPath = folder.Folder();
        // The handler is the only way results come back; stop is an out flag read by the search
        // after each call.
        search.OnFoundFile = [this](const std::u16string& path, const std::u16string& name, int64_t size,
                                    TDateTime time, bool directory, const std::u16string& attr, bool& stop) {
            found.push_back({path, name, size, time, directory, attr});
            if (stop_at == name)
                stop = true;
        };
    }

    // Keyed by name for lookups; when names repeat across folders, the last one found wins.
    std::map<std::u16string, Found> By_Name() const
    {
        std::map<std::u16string, Found> result;
        for (const Found& f : found)
            result[f.Name] = f;
        return result;
    }

    Temp_Folder folder;
    TqFileSearch search{nullptr};
    std::vector<Found> found;
    std::u16string stop_at;
};

}  // namespace

TEST_F(TqFileSearch_Test, FindsAFileInASubFolderWithItsFolderPath)
{
    Write_File(folder.Path() / "tools" / "bin" / "zelto.exe", "12345");
    Write_File(folder.Path() / "other.exe", "x");
    search.SearchMask = u"zelto.exe";
    EXPECT_TRUE(search.Execute());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Name, u"zelto.exe");
    // The folder path of a deep file ends in a backslash after each folder level, as Add_Backslash
    // builds it.
    EXPECT_EQ(found[0].Path, Add_Backslash(Add_Backslash(folder.Folder() + u"tools") + u"bin"));
    EXPECT_EQ(found[0].Size, 5);
    EXPECT_FALSE(found[0].Directory);
}

TEST_F(TqFileSearch_Test, StopInTheHandlerEndsTheWholeSearch)
{
    for (const char* sub : {"a", "b", "c"})
        for (const char* name : {"1.txt", "2.txt", "3.txt"})
            Write_File(folder.Path() / sub / name, "x");
    stop_at = u"2.txt";
    // One stop anywhere ends the search in every folder: exactly one "2.txt" is reported and it is
    // the last call.
    EXPECT_FALSE(search.Execute());
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.back().Name, u"2.txt");
    EXPECT_EQ(std::count_if(found.begin(), found.end(), [](const Found& f) { return f.Name == u"2.txt"; }), 1);
}

// A missing folder reports nothing, and a search without a handler is refused, both returning
// false.
TEST_F(TqFileSearch_Test, RefusesWithoutAHandlerOrForAMissingFolder)
{
    search.SearchPath = folder.Folder() + u"missing/";
    EXPECT_FALSE(search.Execute());
    EXPECT_TRUE(found.empty());
    search.SearchPath = folder.Folder();
    search.OnFoundFile = nullptr;
    EXPECT_FALSE(search.Execute());
}

TEST_F(TqFileSearch_Test, ReportsFoldersAndDotFilesWithTheirAttributes)
{
    Write_File(folder.Path() / ".hidden", "abc");
    Write_File(folder.Path() / "locked.txt", "abcd");
    // Removing every write permission is what makes the entry read-only, shown as "R".
    fs::permissions(folder.Path() / "locked.txt", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    fs::create_directory(folder.Path() / "sub");
    EXPECT_TRUE(search.Execute());
    auto by_name = By_Name();
    ASSERT_EQ(by_name.size(), 3u);
    // A name starting with a dot counts as hidden, shown as "H".
    EXPECT_EQ(by_name[u".hidden"].Attr, u"H");
    EXPECT_EQ(by_name[u".hidden"].Size, 3);
    EXPECT_EQ(by_name[u"locked.txt"].Attr, u"R");
    EXPECT_TRUE(by_name[u"sub"].Directory);
    // A folder is reported with the path of the folder that contains it, not its own path.
    EXPECT_EQ(by_name[u"sub"].Path, folder.Folder());
    // Write permission is given back to the file once the checks are done.
    fs::permissions(folder.Path() / "locked.txt", fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(TqFileSearch_Test, TheWriteTimeIsUtc)
{
    Write_File(folder.Path() / "dated.txt", "x");
    // A fixed UTC moment; adding 0.5 before the cast rounds it to the nearest whole second for the
    // file clock.
    TDateTime expected = Encode_Date(2021, 4, 3) + Encode_Time(10, 20, 30, 0);
    auto as_system = std::chrono::system_clock::time_point(
        std::chrono::seconds(int64_t(Date_Time_To_Unix(expected) + 0.5)));
    fs::last_write_time(folder.Path() / "dated.txt", std::chrono::file_clock::from_sys(as_system));
    EXPECT_TRUE(search.Execute());
    ASSERT_EQ(found.size(), 1u);
    // The reported time must match within one second (1 / 86400 of a day), so no local-time offset
    // may be applied.
    EXPECT_NEAR(found[0].Time, expected, 1.0 / 86400);
}

TEST_F(TqFileSearch_Test, TheMaskIgnoresCaseAndAppliesInEveryFolder)
{
    Write_File(folder.Path() / "Read.ME", "x");
    Write_File(folder.Path() / "deep" / "notes.me", "x");
    Write_File(folder.Path() / "deep" / "notes.txt", "x");
    // "*.me" matches "Read.ME" because case is ignored, and it matches "notes.me" in a subfolder,
    // but not "notes.txt".
    search.SearchMask = u"*.me";
    EXPECT_TRUE(search.Execute());
    auto by_name = By_Name();
    EXPECT_EQ(by_name.size(), 2u);
    EXPECT_EQ(by_name.count(u"Read.ME"), 1u);
    EXPECT_EQ(by_name[u"notes.me"].Path, Add_Backslash(folder.Folder() + u"deep"));
}

TEST_F(TqFileSearch_Test, WithoutAllFoldersOnlyTheTopFolderIsSearched)
{
    Write_File(folder.Path() / "top.txt", "x");
    Write_File(folder.Path() / "sub" / "inner.txt", "x");
    search.AllFolders = false;
    EXPECT_TRUE(search.Execute());
    auto by_name = By_Name();
    // Folders are reported as entries even when the search does not go into them.
    EXPECT_EQ(by_name.size(), 2u);  // top.txt and the folder sub itself
    EXPECT_EQ(by_name.count(u"inner.txt"), 0u);
}

TEST_F(TqFileSearch_Test, ALinkBackToAParentFolderIsReportedButNotEntered)
{
    Write_File(folder.Path() / "sub" / "file.txt", "x");
    std::error_code error;
    // The link points back at the search root, so entering it would revisit the same folders again
    // and again. The test is skipped where links cannot be made.
    fs::create_directory_symlink(folder.Path(), folder.Path() / "sub" / "loop", error);
    if (error)
        GTEST_SKIP() << "no folder link can be made here (" << error.message() << ")";
    EXPECT_TRUE(search.Execute());
    auto by_name = By_Name();
    // The link is reported as a folder, but nothing beneath it is, so only three calls happen.
    EXPECT_EQ(found.size(), 3u);  // sub, sub/file.txt, sub/loop
    EXPECT_TRUE(by_name[u"loop"].Directory);
}

TEST_F(TqFileSearch_Test, AnEmptyPathMeansTheProgramsFolder)
{
    search.SearchPath.clear();
    search.AllFolders = false;
    stop_at = u"*";  // never matches a real name
    // The result is not checked, since the program's folder holds whatever it holds; only the path
    // rewrite matters.
    search.Execute();
    EXPECT_EQ(search.SearchPath, Program_Folder());
}

TEST_F(TqFileSearch_Test, ErrorsInTheHandlerAreIgnored)
{
    Write_File(folder.Path() / "a.txt", "x");
    Write_File(folder.Path() / "b.txt", "x");
    int calls = 0;
    search.OnFoundFile = [&](const std::u16string&, const std::u16string&, int64_t, TDateTime, bool,
                             const std::u16string&, bool&) {
        ++calls;
        // Each exception is caught per entry: both files are still reported and Execute returns
        // true.
        throw std::runtime_error("handler failed");
    };
    EXPECT_TRUE(search.Execute());
    EXPECT_EQ(calls, 2);
}
