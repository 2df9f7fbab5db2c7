/*
 * Works out which kinds of shortcut an application gets from its category value. It then writes
 * those shortcuts for every row of its shortcut table, counting failures rather than stopping at
 * the first.
 */
#include "app/setup/Application_Shortcuts.h"

#include "data/TqTable.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/os/Shortcuts.h"

namespace {

constexpr int Kind_Desktop = 0;
constexpr int Kind_Menu_Group = 2;
constexpr int Kind_Menu = 4;

}  // namespace

// Value 3 with both flags gives {2, 0}, value 6 gives {2}, value 7 gives {4} and value 8 gives
// none; the desktop flag has no effect for 6 or 7.
std::vector<int> Shortcut_Kinds(int category_value, bool desktop, bool menu)
{
    std::vector<int> kinds;
    if (category_value >= 1 && category_value <= 6 && menu)
        kinds.push_back(Kind_Menu_Group);
    if (category_value >= 1 && category_value <= 5 && desktop)
        kinds.push_back(Kind_Desktop);
    if (category_value == 7 && menu)
        kinds.push_back(Kind_Menu);
    return kinds;
}

std::u16string Safe_Shortcut_Title(const std::u16string& title)
{
    const std::u16string safe = Trim_Below(Safe_File_Name(title));
    // A title made only of dots, such as "." or "..", is rejected, as is an empty one.
    if (safe.empty() || safe.find_first_not_of(u'.') == std::u16string::npos)
        return {};
    return safe;
}

int Create_Application_Shortcuts(TqTable& rows, const std::u16string& folder, const std::vector<int>& kinds)
{
    // Returns 0 failures when there is nothing to create.
    if (kinds.empty() || rows.Empty(0))
        return 0;
    int failed = 0;
    for (int32_t row = 0; row < rows.RowCount(); ++row) {
        const std::u16string title = Safe_Shortcut_Title(rows.GetField(u"Title", row));
        if (title.empty()) {
            // A row without a safe title counts as one failure and gets no shortcuts.
            ++failed;
            continue;
        }
        const std::u16string target = Add_Backslash(folder) + rows.GetField(u"Target FileName", row);
        const std::u16string arguments = rows.GetField(u"Parameters", row);
        // Each kind that cannot be created adds one, so a row adds at most one failure per kind.
        for (int kind : kinds)
            failed += Create_Shortcut(title, target, kind, arguments, false) ? 0 : 1;
    }
    return failed;
}
