// Measuring columns and rows, and the scroll ranges: column widths grow from what one screen of rows
// shows and never shrink while scrolling; cell text sizes are cached in the table's cells.

#include "ui/grid/TqDataGrid.h"

#include "platform/Text.h"
#include "platform/TqBmpIcon.h"
#include "platform/Translation.h"
#include "ui/controls/Skin.h"
#include "ui/grid/Grid_Cell_Text.h"
#include "ui/grid/Value_List.h"

#include <algorithm>
#include <cmath>

namespace {

// A values list longer than this is measured over its first lines only.
constexpr size_t Max_List_Lines = 10000;

// True for both read-only access modes; Measure_Column then leaves out the room for an editor and
// for the duty star.
bool Read_Only_Access(const TqTable& table)
{
    return table.TableAccess == qe_ReadOnly || table.TableAccess == qe_ReadOnly_No_Hidden;
}

bool Is_String_Kind(TqDataType kind)
{
    return kind == qe_String || kind == qe_Serial || kind == qe_Name || kind == qe_Phone;
}

// Kinds whose column width follows the data shown.
bool Measures_Data(TqDataType kind)
{
    return Is_String_Kind(kind) || kind == qe_Integer || kind == qe_Real || kind == qe_Money;
}

// Counts the characters that lie outside markup tags, so a value such as "<b>Hi</b>" counts 2. The
// characters '<' and '>' are never counted themselves.
size_t Visible_Characters(std::u16string_view line)
{
    size_t count = 0;
    bool in_tag = false;
    for (char16_t c : line) {
        if (c == u'<')
            in_tag = true;
        else if (c == u'>')
            in_tag = false;
        else if (!in_tag)
            ++count;
    }
    return count;
}

// Gives a rough relative width: spaces and light punctuation count 0.5, digits, capitals and 'm'
// count 1.6, and any other character counts 1. For example, "Am." gives 1.6 + 1.6 + 0.5 = 3.7.
// Markup tags are not skipped here.
double Estimated_Width(std::u16string_view line)
{
    double width = 0;
    for (char16_t c : line) {
        if (c == u' ' || c == u'.' || c == u',' || c == u'\'' || c == u'`')
            width += 0.5;
        else if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || c == u'm')
            width += 1.6;
        else
            width += 1;
    }
    return width;
}

// The line of a values list that needs the most room: the one with most visible characters, or
// between two long lines of nearly the same count, the one estimated wider.
std::u16string Longest_Line(std::u16string_view list)
{
    std::u16string_view best;
    // best starts empty, with 0 characters, so the first non-empty line wins. The estimate decides
    // only when both lines are over 30 characters and differ by fewer than 4. For example, 40
    // against 42 compares estimated widths, while 10 against 12 goes by count. On an equal count
    // outside that band, the earlier line stays.
    for (const std::u16string_view line : Value_List_Lines(list, Max_List_Lines)) {
        const size_t a = Visible_Characters(line), b = Visible_Characters(best);
        const bool close = a > 30 && b > 30 && (a > b ? a - b : b - a) < 4;
        if (close ? Estimated_Width(line) > Estimated_Width(best) : a > b)
            best = line;
    }
    // The copy is returned because best is a view into list.
    return std::u16string(best);
}

}  // namespace

// Without a full link, a table, an item or a bound table column, a default definition comes back:
// a string field of length 10 with TableCol -1. Callers can therefore always read the result.
Trt_FieldDef TqDataGrid::Column_Def(int32_t Index)
{
    const TqDG_Item* item = Columns.GetItem(Index);
    TqTable* table = HTable();
    if (Link_Status() > 0 && table && item && item->rt_TblCol >= 0)
        return table->Get_Field_Def(item->rt_TblCol, false);
    Trt_FieldDef def;
    def.TableCol = -1;
    def.TextLength = 10;
    def.IS_String_Field = true;
    def.Spare_Field = false;
    return def;
}

bool TqDataGrid::Editable()
{
    return Link_Status() == 2 && !Read_Only_Table();
}

// Range selection is refused while an editor is open.
bool TqDataGrid::Range_Allowed() const
{
    return Has_Option(qe_GSelectRange) && !Editor_;
}

// With NeedRows set, icons also need a table that is not Empty(0). Without it, only the column's
// icon count and the application's icon set matter.
bool TqDataGrid::Has_Icons(int32_t Index, bool NeedRows)
{
    const TqDG_Item* item = Columns.GetItem(Index);
    if (!item || item->rt_Icons_Count <= 0 || !Application_Icons())
        return false;
    TqTable* table = HTable();
    return !NeedRows || (table && !table->Empty(0));
}

// Sets rt_Minimal_Width from the header caption, a sample text for the field kind and the room the
// editor needs. An unbound column is only reset. Data widths are measured separately in
// Data_Width.
void TqDataGrid::Measure_Column(TqDG_Item& item)
{
    TqTable* table = HTable();
    if (!table || item.rt_TblCol < 0) {
        item.Reset_Column();
        return;
    }
    const Trt_FieldDef def = table->Get_Field_Def(item.rt_TblCol, false);
    const bool read_only = Read_Only_Access(*table);
    TqBmpIcon* icons = Application_Icons();
    item.rt_Minimal_Width = 40;
    int32_t header = Measure_Text(def.VisualName, true, 0, true).cx;
    // Room for the duty star and the sort arrow that the header may show: the pictures' own width
    // and the space before them, so that a header never wraps its picture out of sight.
    if (icons && def.Duty && !read_only)
        header += std::max<int32_t>(16, icons->SafeWidth(u"star red", 4));
    if (icons && Has_Option(qe_GSort))
        header += std::max<int32_t>(16, icons->SafeWidth(u"sort_up_16p", 4));
    item.rt_Field_Kind = def.Kind;
    // Hidden or read-only fields are treated as plain edits, whatever editor the definition names.
    item.rt_Field_Editor = def.Hidden || def.ReadOnly ? qe_Edit : def.EditorType;
    auto at_least = [&](const std::u16string& text, bool markup) {
        const int32_t width = Measure_Text(text, markup, 0, true).cx;
        item.rt_Minimal_Width = uint16_t(std::max<int32_t>(item.rt_Minimal_Width, width));
    };
    const std::u16string mask = def.StrMask;
    const std::u16string values = table->Get_Field_ValList(item.rt_TblCol);
    switch (def.Kind) {
    case qe_Bool:
        at_least(u"YES", false);
        at_least(Translate_Text(u"Yes", Language()), false);
        at_least(Translate_Text(u"No", Language()), false);
        break;
    // The samples end in an extra '_' so that a full value keeps a little room; a mask given by
    // the field replaces the sample.
    case qe_Date: at_least(mask.empty() ? u"00/00/0000_" : mask, false); break;
    case qe_Hour: at_least(mask.empty() ? u"00:00_" : mask, false); break;
    case qe_FixDT:
        // The "+S" and "+Z" masks and the fixing-data interface show milliseconds, so they get the
        // longest sample.
        if (mask == u"+S" || mask == u"+Z" || table->TableAccess == qe_Fixing_Data_Interface)
            at_least(u"00/00/0000 00:00:00.000", false);
        else
            at_least(mask.empty() ? u"00/00/0000 00:00_" : mask, false);
        break;
    case qe_Status:
        // Each status line may hold markup, so it is measured as markup. The widest line raises
        // the minimum.
        for (const std::u16string_view line : Value_List_Lines(values, Max_List_Lines))
            at_least(std::u16string(line), true);
        break;
    case qe_Month: at_least(u"September 0000_", false); break;
    case qe_Week: at_least(u"00-0000_", false); break;
    default: {
        // For other kinds, the longest line of the values list sets the width. Without a list, a
        // plain-edit string longer than 15 characters still gets at least 80.
        const std::u16string longest = Longest_Line(values);
        if (!longest.empty())
            at_least(longest, true);
        else if (def.IS_String_Field && def.TextLength > 15 && def.EditorType == qe_Edit)
            item.rt_Minimal_Width = std::max<uint16_t>(item.rt_Minimal_Width, 80);
    }
    }
    // An edit box gets 10 more; drop-down style editors also get a scroll-bar width for their
    // button.
    if (!read_only) {
        const TqEditorType editor = def.EditorType;
        if (editor == qe_Edit)
            item.rt_Minimal_Width += 10;
        else if (editor == qe_Select || editor == qe_PopupList || editor == qe_SelectEdit ||
                 editor == qe_GroupSelect || editor == qe_PopupEdit)
            item.rt_Minimal_Width += Skin_Scroll_Size + 10;
    }
    // The header floor applies after the editor room: a header 120 wide gives at least 126 however
    // narrow the data is.
    item.rt_Minimal_Width = uint16_t(std::max<int32_t>(item.rt_Minimal_Width, header + 6));
    if (!read_only && (def.EditorType == qe_Memo || def.EditorType == qe_TextMemo))
        item.rt_Minimal_Width = std::max<uint16_t>(item.rt_Minimal_Width, 350);
}

// Each cell caches its measured size in its marks, and a Width of 0 means not yet measured.
// Password cells and empty texts return 0x0 and are never cached. The table must exist, since it
// is used without a check.
TSize TqDataGrid::Cell_Size(const TqDG_Item& item, int32_t Row)
{
    TqTable* table = HTable();
    const TqCell_Marks marks = table->Cell_Marks(item.rt_TblCol, Row);
    if (marks.Width != 0)
        return {marks.Width, marks.Height};
    if (item.rt_Password)
        return {};
    const std::u16string text = Grid_Drawable_Text(table->GetCell(item.rt_TblCol, Row));
    if (text.empty())
        return {};
    const TSize size = Measure_Text(text, Grid_Markup_Kind(item.rt_Field_Kind), 0, true);
    // The width is stored as at least 1 so that the cell reads as measured next time, even when
    // its text measured 0 wide.
    table->Set_Cell_Size(item.rt_TblCol, Row, uint16_t(std::max(size.cx, 1)), uint16_t(size.cy));
    return size;
}

uint16_t TqDataGrid::Data_Width(TqDG_Item& item)
{
    // Estimates one screen of rows: with ClientHeight 400 and Text_Height_ 16, 400 / 24 + 1 = 17
    // rows. rt_DataMaxWidth only grows here, so scrolling to narrower rows never shrinks a column.
    const int32_t rows = ClientHeight() / std::max(Text_Height_ + 8, 1) + 1;
    const int32_t last = std::min(Last_Row(), First_Row_ + rows - 1);
    for (int32_t r = First_Row_; r <= last; ++r)
        item.rt_DataMaxWidth = uint16_t(std::max<int32_t>(item.rt_DataMaxWidth, Cell_Size(item, r).cx));
    return item.rt_DataMaxWidth;
}

// Returns 50 when not linked, the minimal width at Link_Status 1, and otherwise the data width (or
// minimum) plus icon room plus 10. While shown, the result is capped against the room left of the
// fixed columns before Index.
uint16_t TqDataGrid::Column_Width(int32_t Index, bool Measure)
{
    TqDG_Item* item = Columns.GetItem(Index);
    if (Link_Status() == 0 || !HTable() || !item || item->rt_TblCol < 0)
        return 50;
    if (Link_Status() == 1)
        return item->rt_Minimal_Width;
    if (Measure && Measures_Data(item->rt_Field_Kind))
        Data_Width(*item);
    int32_t width = item->rt_DataMaxWidth ? item->rt_DataMaxWidth : item->rt_Minimal_Width;
    if (Has_Icons(Index, false))
        width += Icon_Room * item->rt_Icons_Count;
    width = std::max<int32_t>(item->rt_Minimal_Width, width) + 10;
    // While loading or hidden there is no client area to fit, so only the uint16 range applies.
    if (Is_Loading() || !Showing())
        return uint16_t(std::min(width, 65535));
    int32_t room = ClientWidth();
    // Fixed columns before this one are subtracted at their current widths, with no new measuring.
    for (int32_t i = 0; i < std::min(Index, FixedCols_); ++i)
        room -= Column_Width(i, false);
    // A lone column fills the client width less a scroll bar. Otherwise it takes at most 88%: with
    // 600 of room, 528.
    if (Columns.Count() == 1)
        width = std::min(width, room - Skin_Scroll_Size);
    else if (width > 0.88 * room)
        width = int32_t(std::nearbyint(0.88 * room));
    return uint16_t(std::clamp(width, 1, 65535));
}

// Starts from Text_Height_ + 7 and grows to the tallest cached cell height + 7 across bound
// columns. While shown in a client taller than 60, it is capped at 60% of the client height.
uint16_t TqDataGrid::Row_Height(int32_t Row)
{
    int32_t height = Text_Height_ + 7;
    if (Link_Status() < 2 || !HTable())
        return uint16_t(height);
    for (int32_t c = 0; c < Columns.Count(); ++c) {
        const TqDG_Item& item = *Columns.GetItem(c);
        if (item.rt_TblCol >= 0)
            height = std::max(height, Cell_Size(item, Row).cy + 7);
    }
    if (!Is_Loading() && Showing() && ClientHeight() > 60 && height > 0.6 * ClientHeight())
        height = int32_t(std::nearbyint(0.6 * ClientHeight()));
    return uint16_t(height);
}

void TqDataGrid::Get_Scroll_Ranges(int32_t& HRange, int32_t& HPosition, int32_t& VPosition, int32_t& VRange)
{
    // Runs before the outputs are zeroed and before any early return.
    Recommended_Height();
    HRange = HPosition = VPosition = VRange = 0;
    TqTable* table = HTable();
    if (Link_Status() == 0 || !table)
        return;
    const int32_t fixed = FixedCols();
    const int32_t s = Skin_Scroll_Size;
    // Starts from the scroll-bar width plus the fixed columns, then adds columns from the last one
    // back. candidate ends as the leftmost column that still fits. For example, with a client 500
    // wide, a bar of 16 and five columns of 100, columns 4 to 1 reach 416 and column 0 reaches
    // 516, so HRange = 1.
    if ((FEnable_Scrollbars == ssHorizontal || FEnable_Scrollbars == ssBoth) && fixed < Last_Col()) {
        int32_t sum = s;
        for (int32_t i = 0; i < fixed; ++i)
            sum += Column_Width(i, true);
        // When not even the last column fits, the range still reaches it.
        int32_t candidate = Last_Col();
        for (int32_t i = Last_Col(); i >= fixed; --i) {
            sum += Column_Width(i, true);
            if (sum >= ClientWidth())
                break;
            candidate = i;
        }
        HRange = candidate - fixed;
    }
    if ((FEnable_Scrollbars == ssVertical || FEnable_Scrollbars == ssBoth) && table->RowCount() > 1) {
        // Counts the title and, when the horizontal bar shows, its height, then adds rows from the
        // bottom with 1 pixel for each row line. Here the test is '>', so an exact fit still
        // counts as fitting.
        int32_t sum = Title_Height_ + (HRange > 0 ? s : 0);
        int32_t candidate = Last_Row();
        for (int32_t r = Last_Row(); r >= 0; --r) {
            sum += Row_Height(r) + 1;
            if (sum > ClientHeight())
                break;
            candidate = r;
        }
        VRange = candidate;
    }
    // Keeps the first column within the new range, so shrinking content cannot leave the view past
    // its end.
    if (fixed + HRange < First_Col_)
        First_Col_ = fixed + HRange;
    if (HRange > 0) {
        HPosition = First_Col_ - fixed;
    } else {
        First_Col_ = fixed;
    }
    if (VRange > 0) {
        // First_Row_ is clamped to the range, and with no range the view returns to row 0.
        First_Row_ = std::min(First_Row_, VRange);
        VPosition = First_Row_;
    } else {
        First_Row_ = 0;
    }
}

// Fixed columns come first, then columns from First_Col_ on, until the summed width reaches the
// client width. The last column listed may therefore be only partly visible.
std::vector<int32_t> TqDataGrid::Shown_Columns(bool Measure)
{
    std::vector<int32_t> shown;
    int32_t sum = 0;
    const int32_t fixed = FixedCols();
    for (int32_t i = 0; i < fixed && i < Columns.Count() && sum < ClientWidth(); ++i) {
        shown.push_back(i);
        sum += Column_Width(i, Measure);
    }
    for (int32_t i = std::max(First_Col_, fixed); i < Columns.Count() && sum < ClientWidth(); ++i) {
        shown.push_back(i);
        sum += Column_Width(i, Measure);
    }
    return shown;
}

// Walks from From in Direction (+1 or -1), subtracting each row's height plus its 1-pixel line,
// From's own first. It returns the last row reached when the room runs out or the next row would
// leave the table. The room excludes the title and, when present, the bar of Has_Scroll_Bar(1).
int32_t TqDataGrid::Page_Rows(int32_t From, int32_t Direction)
{
    int32_t room = ClientHeight() - Title_Height_ - (Has_Scroll_Bar(1) ? Skin_Scroll_Size : 0);
    int32_t row = From;
    while (row + Direction >= 0 && row + Direction <= Last_Row()) {
        room -= Row_Height(row) + 1;
        if (room <= 0)
            break;
        row += Direction;
    }
    return row;
}
