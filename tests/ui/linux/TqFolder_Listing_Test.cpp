/*
 * Tests List_Folder on a temporary tree: folders come first behind a ".." entry, which is left out
 * at the root, and files are kept or dropped by a comma-separated extension list matched
 * regardless of case. A symbolic link to a folder is listed as a plain entry, not as a folder. A
 * path that is missing or is a file fails and leaves the output empty. A very large folder is cut
 * at Folder_Listing_Limit. The output vector is reused across calls, so every call must replace
 * its contents.
 */
#include "ui/dialogs/TqFolder_Listing.h"

#include "support/Temp_Folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

std::u16string Names(const std::vector<TqFolder_Entry>& entries)
{
    std::u16string names;
    for (const TqFolder_Entry& entry : entries)
        names += entry.Name + (entry.Folder ? u"/ " : u" ");
    return names;
}

class Folder_Listing : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directory(root_.Path() / "zeta");
        fs::create_directory(root_.Path() / "alpha");
        for (const char* name : {"b.TXT", "a.csv", "c.png", "noext"})
            std::ofstream(root_.Path() / name) << "x";
        // The link points at alpha, yet the cases expect it as "link" without a slash, so it is
        // not taken for a folder.
        fs::create_directory_symlink(root_.Path() / "alpha", root_.Path() / "link");
    }
    Temp_Folder root_;
};

}  // namespace

TEST_F(Folder_Listing, FoldersFirstThenWantedFilesAndLinksAreNeverEntered)
{
    std::vector<TqFolder_Entry> entries;
    struct Case { std::u16string_view extensions; bool with_files; std::u16string_view names; };
    // An empty list and "*" both keep every file; "txt,CSV" keeps b.TXT and a.csv but drops c.png
    // and noext; without files, only the folders remain.
    const Case cases[] = {
        {u"", true, u"../ alpha/ zeta/ a.csv b.TXT c.png link noext "},
        {u"*", true, u"../ alpha/ zeta/ a.csv b.TXT c.png link noext "},
        {u"txt,CSV", true, u"../ alpha/ zeta/ a.csv b.TXT "},
        {u"", false, u"../ alpha/ zeta/ "},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(List_Folder(root_.Folder(), c.extensions, c.with_files, entries));
        EXPECT_EQ(Names(entries), c.names) << std::string(c.extensions.begin(), c.extensions.end());
    }
}

TEST_F(Folder_Listing, RootHasNoWayUpAndAnUnreadableFolderIsRefused)
{
    std::vector<TqFolder_Entry> entries;
    // The root is listed without files, and its first entry must not be "..".
    ASSERT_TRUE(List_Folder(u"/", u"", false, entries));
    ASSERT_FALSE(entries.empty());
    EXPECT_NE(entries.front().Name, u"..");

    // The entries from the root listing must be cleared by the failing call, not left in place.
    EXPECT_FALSE(List_Folder(root_.File("missing"), u"", true, entries));
    EXPECT_TRUE(entries.empty());
    EXPECT_FALSE(List_Folder(root_.File("a.csv"), u"", true, entries));
    EXPECT_TRUE(entries.empty());
}

TEST_F(Folder_Listing, AHugeFolderIsCutAtTheLimit)
{
    const fs::path big = root_.Path() / "big";
    fs::create_directory(big);
    for (size_t i = 0; i < Folder_Listing_Limit + 5; ++i)
        std::ofstream(big / ("f" + std::to_string(i))) << "";
    std::vector<TqFolder_Entry> entries;
    ASSERT_TRUE(List_Folder(root_.File("big"), u"", true, entries));
    // Five files more than the limit give exactly the limit plus one, because ".." is counted on
    // top of the limit.
    EXPECT_EQ(entries.size(), Folder_Listing_Limit + 1);  // with ".."
}
