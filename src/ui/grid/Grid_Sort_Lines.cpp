/*
 * Converts between a vector of sort columns and the private table the sort dialog edits.
 * Make_Sort_Lines writes the lines, Read_Sort_Lines reads them back against the source table, and
 * Refresh_Sort_Line_Kind keeps a line's Kind in step when its field changes. The order codes 0 to
 * 3 follow the values list "No", "Yes", "Absolute Up", "Absolute Down", and Order_Of and
 * Read_Sort_Lines must agree on them.
 */
#include "ui/grid/Grid_Sort_Lines.h"

#include "data/TqPrvTable.h"
#include "ui/grid/TqDataGrid.h"

namespace {

constexpr int32_t Name_Column = 0, Order_Column = 1, Kind_Column = 2;

// The order of a line as the values list numbers it.
int64_t Order_Of(const TqTable_Sort_Column& line)
{
    // Ascending by absolute value is 2 and descending 3; a plain ascending line is 0 ("No") and
    // descending 1 ("Yes").
    if (line.ABS_Val)
        return line.IncOrd ? 2 : 3;
    return line.IncOrd ? 0 : 1;
}

}  // namespace

TqPrvTable* Make_Sort_Lines(TComponent* owner, TqDataGrid& grid, const std::vector<TqTable_Sort_Column>& lines)
{
    auto* table = new TqPrvTable(owner);
    table->Set_Name(u"Advanced Sort");
    TqTable* source = grid.HTable();
    std::u16string names;
    for (int32_t c = 0; c < grid.Columns.Count(); ++c) {
        const TqDG_Item* item = grid.Columns.GetItem(c);
        // Only columns bound to a table field are offered, their names joined by CRLF.
        if (source && item->rt_TblCol >= 0)
            names += (names.empty() ? u"" : u"\r\n") + source->Field_Name_By_Index(item->rt_TblCol);
    }
    table->Fields.AddNew(u"Field Name", u"", qe_String, false, 100, qe_Select, false, false, false)
        ->Set_ValuesList(names);
    table->Fields.AddNew(u"Inverse Order", u"", qe_Status, false, 0, qe_Select, false, false, false)
        ->Set_ValuesList(u"No\r\nYes\r\nAbsolute Up\r\nAbsolute Down");
    table->Fields.AddNew(u"Kind", u"", qe_String, false, 20, qe_Edit, false, true, false);
    table->GlobalInit();
    for (size_t i = 0; i < lines.size(); ++i) {
        // GlobalInit leaves one row, so rows are added only from the second line on.
        if (i > 0)
            table->Add(true);
        table->SetCell(Name_Column, int32_t(i), lines[i].FldName);
        table->SetICell(Order_Column, int32_t(i), Order_Of(lines[i]));
        table->SetCell(Kind_Column, int32_t(i), Kind_Name(lines[i].Kind));
    }
    table->Set_Row(0);
    return table;
}

std::vector<TqTable_Sort_Column> Read_Sort_Lines(TqTable& lines, TqTable& source)
{
    std::vector<TqTable_Sort_Column> read;
    // Reading stops once Max_Sort_Columns lines are kept; rows with an empty or unknown name are
    // skipped and do not count.
    for (int32_t r = 0; r < lines.RowCount() && read.size() < size_t(Max_Sort_Columns); ++r) {
        TqTable_Sort_Column line;
        line.FldName = lines.GetCell(Name_Column, r);
        line.ColNum = source.Get_Field_Index(line.FldName, false);
        if (line.FldName.empty() || line.ColNum < 0)
            continue;
        const int64_t order = lines.GetICell(Order_Column, r);
        line.Enabled = true;
        line.IncOrd = order == 0 || order == 2;
        line.ABS_Val = order == 2 || order == 3;
        // The kind comes from the source field, not from the table's Kind column.
        line.Kind = source.Field_Kind_By_Index(line.ColNum);
        read.push_back(line);
    }
    return read;
}

void Refresh_Sort_Line_Kind(TqTable& lines, int32_t row, TqTable& source)
{
    const int32_t field = source.Get_Field_Index(lines.GetCell(Name_Column, row), false);
    lines.SetCell(Kind_Column, row, field < 0 ? std::u16string() : Kind_Name(source.Field_Kind_By_Index(field)));
}
