// Row operations: adding, inserting, deleting and exchanging rows, whole columns, and copying a row
// of another table by field names.

#include "data/TqScmField.h"
#include "data/TqTable.h"
#include "platform/Text.h"

#include <algorithm>
#include <unordered_set>

void TqTable::Add(bool Append)
{
    if (!Has_Cells())
        return;
    // Unless Append is set, an empty table reuses its one empty row instead of gaining a second.
    if (!Append && Empty(0)) {
        row_ = 0;
        return;
    }
    const int32_t new_row = row_count_;
    Set_RowCount(row_count_ + 1);
    // Set_RowCount may stop short, and then nothing is filled and the current row does not move.
    if (row_count_ != new_row + 1)
        return;
    Fill_Defaults(new_row);
    row_ = new_row;
}

void TqTable::Insert(int32_t TargetRow)
{
    // An empty table gets no row from Insert at all, not even at position 0.
    if (!Has_Cells() || Empty(0))
        return;
    // A target past the last row appends. The table is not empty here, so Add(false) always adds a
    // row.
    if (TargetRow >= row_count_) {
        Add(false);
        return;
    }
    TargetRow = std::max(TargetRow, 0);
    const int32_t old_count = row_count_;
    Set_RowCount(row_count_ + 1);
    if (row_count_ != old_count + 1)
        return;
    // Each column opens a slot at TargetRow within the old_count rows it held.
    for (TqData_Column& column : cells_)
        column.Open_Row(size_t(TargetRow), size_t(old_count));
    Fill_Defaults(TargetRow);
    row_ = TargetRow;
}

bool TqTable::DeleteRange(int32_t Top, int32_t Bottom)
{
    if (!Has_Cells())
        return false;
    // A negative bound means the current row, and a bound past the end means the last row. With 10
    // rows and row_ 3, Top -1 and Bottom 20 delete rows 3 to 9.
    Top = Top < 0 ? row_ : std::min(Top, row_count_ - 1);
    Bottom = Bottom < 0 ? row_ : std::min(Bottom, row_count_ - 1);
    if (Bottom < Top)
        return false;
    // Removing every row goes through Inside_Clear_ rather than shrinking to zero rows.
    if (row_count_ == 1 || (Top == 0 && Bottom == row_count_ - 1)) {
        Inside_Clear_();
        return true;
    }
    for (TqData_Column& column : cells_)
        column.Close_Rows(size_t(Top), size_t(Bottom), size_t(row_count_));
    Set_RowCount(row_count_ - (Bottom - Top + 1));
    Set_Row(Top);
    return true;
}

// The current row stays the same position, so it now shows the other row's values.
void TqTable::SwitchRows(int32_t Row1, int32_t Row2)
{
    if (!Has_Cells() || Row1 < 0 || Row2 < 0 || Row1 >= row_count_ || Row2 >= row_count_)
        return;
    for (TqData_Column& column : cells_)
        column.Swap(size_t(Row1), size_t(Row2));
}

void TqTable::ResetFlagColumn(int32_t ColNum, bool FlagState)
{
    if (!Has_Cells() || ColNum < 0 || ColNum >= int32_t(cells_.size()))
        return;
    auto& marks = cells_[size_t(ColNum)].Marks;
    for (int32_t r = 0; r < row_count_; ++r)
        marks[size_t(r)].Flag = FlagState;
}

void TqTable::Set_Column_Value(std::u16string_view FldName, std::u16string_view NewVal)
{
    const int32_t column = Get_Field_Index(FldName, true);
    if (column < 0)
        return;
    // An unknown field name changes nothing; every row gets the value through SetCell and its
    // conversions.
    for (int32_t r = 0; r < row_count_; ++r)
        SetCell(column, r, NewVal);
}

void TqTable::Set_Column_Value(std::u16string_view FldName, Extended NewVal)
{
    const int32_t column = Get_Field_Index(FldName, true);
    if (column < 0)
        return;
    for (int32_t r = 0; r < row_count_; ++r)
        SetRCell(column, r, NewVal);
}

std::u16string TqTable::Column_Data_As_String_List(std::u16string_view FieldName, bool Prevent_Duplicities)
{
    const int32_t column = Get_Field_Index(FieldName, true);
    if (column < 0 || !Has_Cells())
        return {};
    std::u16string list;
    std::unordered_set<std::u16string> seen;
    bool first = true;
    for (int32_t r = 0; r < row_count_; ++r) {
        // Rows for which GetBCell is false are left out.
        if (!GetBCell(column, r))
            continue;
        const std::u16string text = GetCell(column, r);
        // Duplicates are judged on the lowercased text and the first spelling is kept, so "A",
        // "a", "B" give "A\r\nB", with no trailing line break.
        if (Prevent_Duplicities && !seen.insert(Lower_Text(text)).second)
            continue;
        if (!first)
            list += u"\r\n";
        list += text;
        first = false;
    }
    return list;
}

void TqTable::Column_Data_Into_StringList_NO_Dups(std::u16string_view FieldName, TqStringList& SL)
{
    const int32_t column = Get_Field_Index(FieldName, true);
    if (column < 0 || !Has_Cells())
        return;
    for (int32_t r = 0; r < row_count_; ++r) {
        if (!GetBCell(column, r))
            continue;
        const std::u16string text = GetCell(column, r);
        // SL is appended to, not cleared. Duplicates are judged by SL.IndexOf, using the list's
        // own comparison.
        if (SL.IndexOf(text) < 0)
            SL.Add(text);
    }
}

std::unique_ptr<TqStringList> TqTable::Column_Data_Into_New_StringList_NO_Dups(std::u16string_view FieldName)
{
    // Null only for a table without cells or an unknown field; a column with no values gives an
    // empty list.
    if (!Has_Cells() || Get_Field_Index(FieldName, true) < 0)
        return nullptr;
    auto list = std::make_unique<TqStringList>();
    Column_Data_Into_StringList_NO_Dups(FieldName, *list);
    return list;
}

void TqTable::Place_Row_By_Field_Names(TqTable& Source, int32_t SourceRow, int32_t TargetRow,
                                       bool Try_Copy_By_VisualName)
{
    if (!Has_Cells() || !Source.Has_Cells() || ColCount() == 0 || Source.ColCount() == 0)
        return;
    SourceRow = Source.Resolve_Row(SourceRow);
    TargetRow = Resolve_Row(TargetRow);
    // Resolve_Row may reject either row, and then nothing is copied.
    if (SourceRow < 0 || TargetRow < 0)
        return;
    const bool private_side = Is_Private_Table() || Source.Is_Private_Table();
    const bool same_schema_table = Table() && Table() == Source.Table();
    // Between two non-private tables on the same schema table, cells are copied by column
    // position, up to the shorter column count.
    if (same_schema_table && !private_side) {
        const size_t columns = std::min(cells_.size(), Source.cells_.size());
        for (size_t c = 0; c < columns; ++c)
            cells_[c].Put(size_t(TargetRow), Source.cells_[c].Cell(size_t(SourceRow)));
        return;
    }
    const TqTranslation_Language lang = Language();
    const int32_t source_columns = Source.ColCount();
    for (int32_t c = 0; c < ColCount(); ++c) {
        const Trt_FieldDef target = Get_Field_Def(c, false);
        int32_t found = -1;
        const TqScmField* schema_field = Column_Schema_Field(c);
        // Private tables on the same schema table are matched first by the identical schema field
        // object.
        if (private_side && same_schema_table && schema_field)
            for (int32_t s = 0; s < source_columns && found < 0; ++s)
                if (Source.Column_Schema_Field(s) == schema_field)
                    found = s;
        // A spare target field is matched by name only after visual names have been tried, while
        // other fields try their name first.
        if (found < 0 && !target.Spare_Field)
            found = Source.Get_Field_Index(target.Name, false);
        if (found < 0 && Try_Copy_By_VisualName) {
            // Visual names are compared in this table's language on both sides.
            const std::u16string visual = Field_Visual_Name_At(c, lang);
            for (int32_t s = 0; s < source_columns && found < 0; ++s)
                if (Same_Text(Source.Field_Visual_Name_At(s, lang), visual))
                    found = s;
        }
        if (found < 0 && target.Spare_Field)
            found = Source.Get_Field_Index(target.Name, false);
        // Target columns with no match keep their values.
        if (found < 0)
            continue;
        // String fields copy text; all other kinds copy through the numeric cell value, whatever
        // the source column's kind.
        if (target.IS_String_Field)
            SetCell(c, TargetRow, Source.GetCell(found, SourceRow));
        else
            SetRCell(c, TargetRow, Source.GetRCell(found, SourceRow));
    }
}
