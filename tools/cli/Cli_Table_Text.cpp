/*
 * Converts tables to and from text through the system clipboard: printing copies rows to the
 * clipboard and reads its text back, reading writes normalized text to the clipboard and pastes
 * it. Both directions overwrite the clipboard's text.
 */
#include "tools/cli/Cli_Table_Text.h"

#include "data/TqTable.h"
#include "platform/TqClipboard.h"
#include "platform/Unicode.h"

#include <cstdio>

namespace {

// The clipboard text of the table's title line alone.
std::u16string Title_Line(TqTable& table)
{
    table.Copy_To_Clipboard(0, 0, false, true, nullptr);
    const std::u16string text = Clipboard().Get_Text();
    // Keeps the text through the first CR LF, line end included.
    return text.substr(0, text.find(u"\r\n") + 2);
}

}  // namespace

std::string Table_Text(TqTable& table)
{
    if (table.Empty(0))
        return Wide_To_Utf8(Title_Line(table));
    table.Copy_To_Clipboard(0, table.RowCount() - 1, false, true, nullptr);
    return Wide_To_Utf8(Clipboard().Get_Text());
}

int Print_Table_Text(TqTable& table)
{
    const std::string text = Table_Text(table);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

bool Read_Table_Text(TqTable& table, const std::string& text, std::string& problem)
{
    std::u16string lines = Utf8_To_Wide(text);
    // Lines may end in LF alone (an editor's save); the clipboard's lines end in CR LF.
    std::u16string normal;
    for (size_t i = 0; i < lines.size(); ++i) {
        // "a\nb" becomes "a\r\nb", while "a\r\nb" stays as it is.
        if (lines[i] == u'\n' && (i == 0 || lines[i - 1] != u'\r'))
            normal += u'\r';
        normal += lines[i];
    }
    const std::u16string titles = Title_Line(table);
    // Skipped only on an exact match, its CR LF included.
    if (normal.compare(0, titles.size(), titles) == 0)
        normal.erase(0, titles.size());
    // Cleared before the check, so text with no rows leaves the table empty.
    table.Clear();
    if (normal.find_first_not_of(u"\r\n") == std::u16string::npos) {
        problem = "no rows to read";
        return false;
    }
    Clipboard().Set_Text(normal);
    table.Paste_From_Clipboard(-1);
    return true;
}
