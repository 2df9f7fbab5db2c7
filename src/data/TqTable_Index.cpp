// Column indexes: building, adding values and looking texts up.

#include "data/TqTable.h"
#include "platform/Busy_Flag.h"
#include "platform/Log.h"
#include "platform/Text.h"

#include <algorithm>
#include <exception>

namespace {

// Each build, add and lookup waits up to this many milliseconds for the index's busy token.
constexpr int Busy_Wait_Ms = 250;

// Used when StepSize is 0 or less: String kinds get 4, Integer, Real and Money get 4000, and every
// other kind gets 1000.
int64_t Default_Step(TqDataType kind)
{
    if (IS_String_Kind(kind))
        return 4;
    if (kind == qe_Integer || kind == qe_Real || kind == qe_Money)
        return 4000;
    return 1000;
}

}  // namespace

// A build reuses an existing index, so a column has at most one entry here.
TqIndex_Node* TqTable::Column_Index(int32_t column) const
{
    for (const auto& index : indexes_)
        if (index->Column() == column)
            return index.get();
    return nullptr;
}

// The caller guarantees row is in range. A String column is indexed by its text, and any other
// kind by its number.
void TqTable::Add_To_Index(TqIndex_Node& index, int32_t row, bool dup_test)
{
    const TqData_Column& column = cells_[size_t(index.Column())];
    if (column.String_Kind())
        index.Add_Text(column.Text[size_t(row)], row, dup_test);
    else
        index.Add_Number(column.Data[size_t(row)], row, dup_test);
}

bool TqTable::Build_Index_Tree_For_Column(int32_t Column, TqBuild_Index_Tree Method, int64_t StepSize,
                                          bool CaseSensitive)
{
    if (Column < 0 || Column >= ColCount() || Column >= int32_t(cells_.size()))
        return false;
    const TqDataType kind = Field_Kind_By_Index(Column);
    // Bool, Hour and Status columns are never indexed.
    if (kind == qe_Bool || kind == qe_Hour || kind == qe_Status)
        return false;
    TqIndex_Node* index = Column_Index(Column);
    if (Method == qe_Check_IF_Index_Exist)
        return index != nullptr;
    const bool empty = Empty(0);
    // A table holding only its default row frees the index unless qe_CreateAnyway is given. Under
    // qe_CreateAnyway the index is created but stays empty.
    if (empty && Method != qe_CreateAnyway)
        Method = qe_Free_RAM;
    if (Method == qe_Free_RAM) {
        if (!index)
            return false;
        // indexes_ owns the nodes, so erasing the entry frees the index.
        std::erase_if(indexes_, [&](const auto& node) { return node.get() == index; });
        return true;
    }
    if (Method == qe_Create_IfNotExist && index)
        return true;
    if (!index) {
        const int64_t step = StepSize > 0 ? StepSize : Default_Step(kind);
        index = indexes_.emplace_back(std::make_unique<TqIndex_Node>(Column, kind, step, CaseSensitive)).get();
    }
    // When the token stays held past the wait, the rebuild is skipped but true is still returned,
    // and the index keeps its old contents.
    TqBusy_Hold hold(index->Busy_Token, Busy_Wait_Ms);
    if (!hold.Taken())
        return true;
    // The rebuild starts from nothing and adds each row without a duplicate test.
    index->Clear();
    if (!empty)
        for (int32_t r = 0; r < row_count_; ++r)
            Add_To_Index(*index, r, false);
    return true;
}

void TqTable::Manually_Index_Value(int32_t Column, int32_t TblRowPtr, bool DupTest)
{
    // A negative row means the current row. An index that is busy past the wait is left without
    // the value, and no error is reported.
    const int32_t row = Resolve_Row(TblRowPtr);
    TqIndex_Node* index = Column_Index(Column);
    if (!index || row < 0 || !Has_Cells() || Column >= int32_t(cells_.size()))
        return;
    try {
        TqBusy_Hold hold(index->Busy_Token, Busy_Wait_Ms);
        if (hold.Taken())
            Add_To_Index(*index, row, DupTest);
    } catch (const std::exception&) {
        Write_Log(Name() + u" - exception on \"Manually_Index_Value\" " + Integer_Text(Column) + u" value " +
                  GetCell(Column, row) + u";");
    }
}

bool TqTable::Search_Value_By_Index_Tree(int32_t Column, std::u16string_view Data, int32_t& RowPtr, bool SetRow)
{
    RowPtr = -1;
    TqIndex_Node* index = Column_Index(Column);
    if (Data.empty() || !index || !Has_Cells())
        return false;
    try {
        if (SetRow) {
            // With SetRow, the current row is tried first under the index's case rule, which
            // spares the tree lookup when the value is already current.
            const std::u16string& current = cells_[size_t(Column)].Text_At(size_t(row_));
            if (index->CaseSensitive() ? current == Data : Same_Text(current, Data)) {
                RowPtr = row_;
                return true;
            }
        }
        // Only text indexes can be searched, so a numeric index gives false.
        if (!index->StringType())
            return false;
        TqBusy_Hold hold(index->Busy_Token, Busy_Wait_Ms);
        if (!hold.Taken())
            return false;
        RowPtr = index->Find_Text(Data);
        if (RowPtr >= 0 && SetRow)
            Set_Row(RowPtr);
        return RowPtr >= 0;
    } catch (const std::exception&) {
        Write_Log(Name() + u" - exception TreeSrcStr didnt find column " + Integer_Text(Column) + u" value " +
                  std::u16string(Data));
        return false;
    }
}
