// The pictures of the built-in collection and of the application's library: every name in its stored
// order, each at the size its name says, none empty, no two alike (linux/Icon_Contact_Sheet_Test.cpp
// lays them out for review by eye).

#include "platform/TqBmpIcon.h"
#include "platform/icons/Built_In_Pictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Expected names of the built-in collection, in stored order: item i must carry entry i, so
// reordering either side fails. This list and Application_Names together must make up the 178
// pictures asserted after both checks.
const char16_t* const Framework_Names[] = {
    u"action-goto-next_16p", u"action-goto-previous_16p", u"align center", u"align left", u"align right",
    u"arrow down", u"arrow left", u"arrow right", u"arrow up", u"arrow-circle-double", u"arrow-join",
    u"arrow-repeat", u"arrow-split", u"backspace", u"backward_16p", u"bill-internet", u"black_n_white",
    u"blur anti alias", u"bold", u"book_open-warn", u"brush", u"bullets", u"cancel", u"cancel2",
    u"check_all_boxes", u"clear", u"clip_copy", u"clip_cut", u"clip_paste", u"clock", u"close frame appl",
    u"cloud download", u"cloud server", u"cloud upload", u"control-edit_16p", u"control-multiple-selection_16p",
    u"create new object", u"crop", u"data", u"database-export_16p", u"delete", u"divide", u"document_script",
    u"edit pencil", u"edit pencil_16p", u"enter input", u"execute", u"filter", u"filter-execute", u"find search",
    u"flag_green", u"flag_red", u"form_design", u"forward_16p", u"full screen appl", u"function", u"gear",
    u"globe", u"goto end_16p", u"goto start_16p", u"heart", u"heart_16p", u"help", u"home", u"html_page",
    u"html_page-help", u"invert checkbox selection", u"italic", u"key", u"language", u"legal-copyright",
    u"light_on", u"line", u"lock", u"lock_16p", u"mail_open", u"minimize appl", u"minus", u"multiply",
    u"network_ethernet", u"no enter abort2", u"numbering", u"ok", u"ok2", u"ok2_16p", u"open file",
    u"parallelism", u"pause_16p", u"pdf", u"phone_dial_out", u"pick color", u"play_16p", u"plus", u"popup menu",
    u"print", u"print preview", u"process", u"processes", u"redo", u"refresh", u"reload", u"remove delete object",
    u"replace", u"restore appl window", u"ruler_16p", u"save", u"scanner", u"screen", u"script",
    u"send message to smartphone", u"set ltr doc", u"set rtl doc", u"sort", u"sort_down_16p", u"sort_up_16p",
    u"speaker_48p", u"spell check", u"spell_check", u"star green", u"star red", u"star yellow", u"stop_16p",
    u"strike", u"sum", u"table", u"table-add2", u"table-delete", u"table-design", u"table-edit", u"table-export",
    u"table-import", u"table-remove", u"table-repair", u"table-save", u"table_cell", u"table_column",
    u"table_column-delete", u"table_column_insert", u"table_column_right", u"table_merge", u"table_merge_columns",
    u"table_row", u"table_row-add", u"table_row-delete", u"table_row_insert", u"table_split_columns_arrows",
    u"tag_16p", u"terminate appl", u"text_background_color", u"text_foreground_color", u"tools",
    u"tree_arrow_down", u"tree_arrow_left", u"tree_arrow_right", u"uncheck_all_boxes", u"underline", u"undo",
    u"unlock", u"unlock_16p", u"warning", u"warning_16p", u"whatsapp", u"window_sel", u"window_text", u"wizard",
};

const char16_t* const Application_Names[] = {
    u"computer_mac_32p", u"keyboard_midi_32p", u"storage-cloud_32p", u"piece_32p", u"tools_32p",
    u"help-group_32p", u"orv setup logo", u"firewall", u"folder", u"cloud_download_32p", u"cloud_upload_32p",
    u"computers_connection", u"green box",
};

struct Size {
    int Width, Height;
};

// "orv setup logo" is checked first and is 200 by 150. Names ending in _16p, _32p or _48p are
// squares of that side ("pause_16p" is 16 by 16). Every other name, such as "tools", is 24 by 24.
// Only the end of a name counts.
Size Size_For(std::u16string_view name)
{
    if (name == u"orv setup logo")
        return {200, 150};
    for (auto [suffix, side] : {std::pair{u"_16p", 16}, {u"_32p", 32}, {u"_48p", 48}})
        if (name.ends_with(suffix))
            return {side, side};
    return {24, 24};
}

// Share of the picture's pixels that are not (nearly) transparent.
double Covered(const TBitmap& picture)
{
    int64_t covered = 0;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            covered += (picture.Pixel(x, y) >> 24) > 16;
    return double(covered) / (double(picture.Width()) * picture.Height());
}

// Keeps each UTF-16 unit as one char, enough for the ASCII names in failure messages.
std::string Narrow(std::u16string_view text) { return std::string(text.begin(), text.end()); }

TEST(Built_In_Pictures, EveryNameHasItsOwnPictureAtItsSize)
{
    TDesign_Time_Icons design(nullptr);
    TqBmpIcon app(nullptr);
    // Fills the application library; the count check below relies on it being loaded first.
    Load_App_Icons(app);
    // Name and bitmap of every checked picture from both libraries, gathered for the pairwise
    // comparison. The pointers stay owned by design and app, which live until the test ends.
    std::vector<std::pair<std::u16string, const TBitmap*>> pictures;
    // A fatal assertion inside the lambda only leaves the lambda. A mismatch then stops checking
    // that library, and the total asserted later reports it.
    auto check_library = [&](TqBmpIcon& library, const auto& names) {
        // The counts are compared first, so the loop can index names and items with the same i.
        ASSERT_EQ(size_t(library.Icons().Count()), std::size(names));
        for (size_t i = 0; i < std::size(names); ++i) {
            TqBmpIconItem* item = library.Icons().Items(int(i));
            ASSERT_EQ(item->Name(), names[i]) << i;
            const TBitmap* picture = item->Bitmap();
            ASSERT_NE(picture, nullptr) << Narrow(names[i]);
            const Size size = Size_For(names[i]);
            EXPECT_EQ(picture->Width(), size.Width) << Narrow(names[i]);
            EXPECT_EQ(picture->Height(), size.Height) << Narrow(names[i]);
            // More than 3% must be covered: a 24 by 24 picture has 576 pixels and needs at least
            // 18 of them visible.
            EXPECT_GT(Covered(*picture), 0.03) << Narrow(names[i]) << " is (nearly) empty";
            pictures.emplace_back(names[i], picture);
        }
    };
    check_library(*design.ORV_Collection, Framework_Names);
    check_library(app, Application_Names);
    ASSERT_EQ(pictures.size(), 178u);

    // Compares every pair once: 178 pictures give 15753 comparisons, each reporting both names.
    for (size_t a = 0; a < pictures.size(); ++a)
        for (size_t b = a + 1; b < pictures.size(); ++b)
            EXPECT_FALSE(*pictures[a].second == *pictures[b].second)
                << Narrow(pictures[a].first) << " and " << Narrow(pictures[b].first) << " are the same picture";
}

std::string Trimmed(const std::string& s)
{
    // Removes spaces only: "  a b " becomes "a b", and an all-space string becomes empty.
    const size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string Source_File(const char* path)
{
    // Paths are taken from ORV_SOURCE_DIR, or from the working folder if it is unset. A file that
    // cannot be opened gives an empty string.
    const char* source = std::getenv("ORV_SOURCE_DIR");
    std::ifstream in(std::filesystem::path(source ? source : ".") / path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Built_In_Pictures, NoticeNamesTheSourceOfEveryPictureInTheTable)
{
    const std::string table = Source_File("src/platform/icons/Picture_Table.txt");
    const std::string notice = Source_File("NOTICE-icons.md");
    // An empty table would pass with no rows, so it stops here; an empty notice fails at the first
    // row instead.
    ASSERT_FALSE(table.empty());
    std::stringstream lines(table);
    std::string line, group;
    int rows = 0;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            // "[App]" sets the group to "App" for the rows that follow.
            group = line.substr(1, line.find(']') - 1);
            continue;
        }
        std::vector<std::string> fields;
        std::stringstream row(line);
        for (std::string field; std::getline(row, field, '|');)
            fields.push_back(Trimmed(field));
        ASSERT_GE(fields.size(), 3u) << line;
        // The notice must hold a row "| group | first | second | " with single spaces, for example
        // "| App | folder | x | ".
        const size_t at = notice.find("| " + group + " | " + fields[0] + " | " + fields[1] + " | ");
        ASSERT_NE(at, std::string::npos) << fields[0] << " is missing from NOTICE-icons.md";
        // The entry runs from the match to the end of that line, or to the end of the notice.
        const std::string entry = notice.substr(at, notice.find('\n', at) - at);
        for (size_t i = 2; i < fields.size(); ++i)
            EXPECT_NE(entry.find(fields[i].substr(fields[i].find(':') + 1)), std::string::npos) << entry;
        ++rows;
    }
    // The table must list exactly as many pictures as the two libraries hold.
    EXPECT_EQ(rows, 178);
}

}  // namespace
