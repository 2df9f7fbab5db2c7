// Searches by keys, deletes by condition, removal of rows that hold only defaults, and replaces.

#include "data/TqScmTable.h"
#include "data/TqTable.h"
#include "data/Values_List.h"
#include "platform/Numbers.h"
#include "platform/Text.h"

#include <exception>

namespace {

// Never is the rule for a "Flag=" key with an unknown state, and it matches no row.
enum class Flag_Rule : uint8_t { None, Must_Be_False, Must_Be_True, Never };

struct Search_Key {
    int32_t Column = 0;
    bool String_Kind = false;
    bool Money = false;
    std::u16string Text;
    Extended Number = 0;
    Flag_Rule Flag = Flag_Rule::None;
};

// The character after "Flag=" chooses the rule, upper-cased, so "Flag=true" requires a set flag.
// "Flag=x", or nothing after the "=", gives Never.
Flag_Rule Flag_Rule_Of(std::u16string_view key)
{
    if (!Starts_With_Text(u"Flag=", key))
        return Flag_Rule::None;
    const char16_t state = key.size() > 5 ? Ascii_Upper(key[5]) : u'\0';
    if (state == u'F')
        return Flag_Rule::Must_Be_False;
    if (state == u'T')
        return Flag_Rule::Must_Be_True;
    return Flag_Rule::Never;
}

bool Key_Matches(const Search_Key& key, const TqData_Column& column, size_t row)
{
    // Flag rules test only the mark of the key's column and ignore its value.
    switch (key.Flag) {
    case Flag_Rule::Must_Be_False: return !column.Marks[row].Flag;
    case Flag_Rule::Must_Be_True: return column.Marks[row].Flag;
    case Flag_Rule::Never: return false;
    case Flag_Rule::None: break;
    }
    if (key.String_Kind)
        return Same_Text(column.Text_At(row), key.Text);
    const Extended data = column.Data_At(row);
    // Money values are compared with Same_Money and other numbers with Same_Exact.
    return key.Money ? Same_Money(data, key.Number) : Same_Exact(data, key.Number);
}

}  // namespace

namespace {

bool Build_Keys(TqTable& table, const TqFlds_Name_Array& names, const TqFlds_Name_Array& key_str,
                const std::vector<Extended>& key_ext, bool report_short, std::vector<Search_Key>& keys)
{
    const size_t n = names.size();
    // One list with an entry for each field is enough. A field without text gets "", and one
    // without a number gets 0.
    if (key_str.size() < n && key_ext.size() < n) {
        if (report_short)
            table.Report_Error(u"Not enough search values according to fields list");
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        Search_Key key;
        key.Column = table.Get_Field_Index(names[i], true);
        // An unknown field fails the whole build without any report, even when report_short is
        // set.
        if (key.Column < 0)
            return false;
        const TqDataType kind = table.Field_Kind_By_Index(key.Column);
        key.String_Kind = IS_String_Kind(kind);
        key.Money = kind == qe_Money;
        const std::u16string_view text = i < key_str.size() ? std::u16string_view(key_str[i]) : u"";
        key.Flag = Flag_Rule_Of(text);
        if (key.Flag == Flag_Rule::None) {
            if (key.String_Kind)
                key.Text = table.Text_To_Cell(key.Column, text).Text;
            else
                key.Number = i < key_ext.size() ? key_ext[i] : 0;
        }
        keys.push_back(std::move(key));
    }
    return true;
}

}  // namespace

// Gives the first row where every key matches, or -1 when no row does, or when the keys cannot be
// built or an exception occurs.
int32_t TqTable::SearchRow(const TqFlds_Name_Array& FldNames, const TqFlds_Name_Array& KeyStr,
                           const std::vector<Extended>& KeyExt)
{
    try {
        std::vector<Search_Key> keys;
        if (!Has_Cells() || !Build_Keys(*this, FldNames, KeyStr, KeyExt, true, keys))
            return -1;
        for (int32_t r = 0; r < row_count_; ++r) {
            if (r % Breathing_Divisor == 0)
                Breathe(r);
            bool match = true;
            for (const Search_Key& key : keys)
                if (!Key_Matches(key, cells_[size_t(key.Column)], size_t(r))) {
                    match = false;
                    break;
                }
            if (match)
                return r;
        }
    } catch (const std::exception&) {
        Report_Error(u"Exception occured while running \"SearchRow\" " + (FldNames.empty() ? u"" : FldNames[0]));
    }
    return -1;
}

int32_t TqTable::SearchRow(int32_t Column, std::u16string_view KeyStr, Extended KeyExt, bool Start_From_CurrRow)
{
    if (!Has_Cells() || Column < 0 || Column >= ColCount() || Column >= int32_t(cells_.size()))
        return -1;
    Search_Key key;
    key.Column = Column;
    const TqDataType kind = Field_Kind_By_Index(Column);
    key.String_Kind = IS_String_Kind(kind);
    key.Money = kind == qe_Money;
    // This overload uses the text as given, with no cell conversion and no "Flag=" rules.
    key.Text = KeyStr;
    key.Number = KeyExt;
    const TqData_Column& column = cells_[size_t(Column)];
    // The current row is tried first. A miss there falls back to a scan from row 0, which can pass
    // that row again.
    if (Start_From_CurrRow && row_ >= 0 && row_ < row_count_ && Key_Matches(key, column, size_t(row_)))
        return row_;
    for (int32_t r = 0; r < row_count_; ++r) {
        if (r % Breathing_Divisor == 0)
            Breathe(r);
        if (Key_Matches(key, column, size_t(r)))
            return r;
    }
    return -1;
}

// remove needs one entry for each row. Kept rows move up in order, so removing only row 1 of three
// moves row 2 to 1 and leaves 2 rows.
bool TqTable::Remove_Rows(const std::vector<bool>& remove)
{
    try {
        int32_t kept = 0;
        for (int32_t r = 0; r < row_count_; ++r) {
            if (r % Breathing_Divisor == 0)
                Breathe(r);
            if (remove[size_t(r)])
                continue;
            if (kept != r)
                for (TqData_Column& column : cells_)
                    column.Move(size_t(r), size_t(kept));
            ++kept;
        }
        // False when no row is marked. Removing every row clears the table instead of setting zero
        // rows.
        if (kept == row_count_)
            return false;
        if (kept == 0) {
            Clear();
        } else {
            Set_RowCount(kept);
        }
        row_ = 0;
        return true;
    } catch (const std::exception&) {
        // An exception can leave the columns partly compacted while the row count is still the old
        // one.
        row_ = 0;
        Report_Error(u"Delete function failed. Data may be corrupted!");
        return false;
    }
}

bool TqTable::Delete(const TqFlds_Name_Array& FldNames, const TqFlds_Name_Array& KeyStr,
                     const std::vector<Extended>& KeyExt, Tqds_Logic Logic)
{
    std::vector<Search_Key> keys;
    if (!Has_Cells() || !Build_Keys(*this, FldNames, KeyStr, KeyExt, false, keys))
        return false;
    // qe_AND and qe_OR both remove rows where every key matches. Any other Logic removes the rows
    // where some key fails, which keeps the matching ones.
    const bool remove_matching = Logic == qe_AND || Logic == qe_OR;
    std::vector<bool> remove(size_t(row_count_), false);
    for (int32_t r = 0; r < row_count_; ++r) {
        bool match = true;
        for (const Search_Key& key : keys)
            if (!Key_Matches(key, cells_[size_t(key.Column)], size_t(r))) {
                match = false;
                break;
            }
        remove[size_t(r)] = match == remove_matching;
    }
    return Remove_Rows(remove);
}

bool TqTable::Delete_Empty_Records()
{
    const int32_t columns = std::min<int32_t>(ColCount(), int32_t(cells_.size()));
    if (!Has_Cells() || columns == 0)
        return false;
    const TqScmTable* table = Table();
    // Column 0 is not compared when the schema table exists and is not stored on a big file.
    const int32_t first = (table && !table->StoreOnBigFile) ? 1 : 0;
    std::vector<int32_t> considered;
    std::vector<TqDataCell> defaults;
    for (int32_t c = first; c < columns; ++c) {
        if (Get_Field_Def(c, false).Spare_Field)
            continue;
        considered.push_back(c);
        defaults.push_back(Text_To_Cell(c, Field_DefStr_By_Index(c)));
    }
    // Every row starts marked, so when every column is a spare field all rows are removed.
    std::vector<bool> remove(size_t(row_count_), true);
    for (int32_t r = 0; r < row_count_; ++r)
        for (size_t k = 0; k < considered.size(); ++k) {
            const TqData_Column& column = cells_[size_t(considered[k])];
            // A row is kept as soon as one compared column differs from its default in text or in
            // data.
            if (column.Text_At(size_t(r)) != defaults[k].Text || !Same_Exact(column.Data_At(size_t(r)), defaults[k].Data)) {
                remove[size_t(r)] = false;
                break;
            }
        }
    return Remove_Rows(remove);
}

namespace {

// The lines of a group value with every line equal to find_val replaced; false when none was.
bool Replace_Group_Items(std::u16string_view text, std::u16string_view find_val, std::u16string_view new_val,
                         std::u16string& result)
{
    bool changed = false;
    result.clear();
    const auto lines = Values_Lines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        const bool hit = Same_Text(lines[i], find_val);
        changed = changed || hit;
        if (i > 0)
            result += u"\r\n";
        // Lines are compared with Same_Text and joined with "\r\n", whatever separators the input
        // had.
        result += hit ? new_val : lines[i];
    }
    return changed;
}

}  // namespace

bool TqTable::Replace(std::u16string_view FldName, std::u16string_view FindVal, std::u16string_view NewVal,
                      TqReplaceMethod Method, int32_t FromRow, int32_t UntilRow)
{
    const int32_t column = Get_Field_Index(FldName, true);
    if (column < 0 || !Has_Cells())
        return false;
    // A negative bound, or equal bounds, selects the whole table. From 3 to 3 in 10 rows therefore
    // covers rows 0 to 9, and a single row cannot be chosen this way.
    if (FromRow < 0 || UntilRow < 0 || FromRow == UntilRow) {
        FromRow = 0;
        UntilRow = row_count_ - 1;
    } else {
        FromRow = std::min(FromRow, row_count_ - 1);
        // Bounds are only clipped to the last row. A FromRow past UntilRow leaves the loop without
        // rows.
        UntilRow = std::min(UntilRow, row_count_ - 1);
    }
    bool any = false;
    for (int32_t r = FromRow; r <= UntilRow; ++r) {
        if (r % Breathing_Divisor == 0)
            Breathe(r);
        std::u16string text = GetCell(column, r);
        switch (Method) {
        case qe_WholeValue:
            if (!Same_Text(text, FindVal))
                continue;
            SetCell(column, r, NewVal);
            break;
        case qe_ContString:
            // The containment check skips rows without the text before Replace_All is run on it.
            if (!Contains_Text(FindVal, text))
                continue;
            Replace_All(FindVal, NewVal, text);
            SetCell(column, r, text);
            break;
        case qe_Override:
            // Every row in the range is written, whatever it held before.
            SetCell(column, r, NewVal);
            break;
        case qe_GroupItem: {
            std::u16string joined;
            if (!Contains_Text(FindVal, text) || !Replace_Group_Items(text, FindVal, NewVal, joined))
                continue;
            SetCell(column, r, joined);
            break;
        }
        }
        // any becomes true when at least one row was written.
        any = true;
    }
    return any;
}
