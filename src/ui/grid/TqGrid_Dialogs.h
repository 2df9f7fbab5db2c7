#pragma once
// What the grid asks of the dialogs that some of its commands open (search and replace, copy or
// move a column, advanced sort, search field). The dialogs are separate controls; the
// grid hands each a request filled with what it shows, and acts on what the user chose when the
// dialog reports OK.

#include "data/Table_Types.h"

#include <functional>
#include <string>
#include <vector>

class TqDataGrid;

struct TqGrid_Replace_Request {
    // The column's visual name, and the old and new values pre-filled with the current cell's text.
    std::u16string Field_Name;
    std::u16string Old_Value;
    std::u16string New_Value;
    // The methods offered, in order, and the one chosen (Whole Value at first).
    std::vector<TqReplaceMethod> Methods;
    TqReplaceMethod Method = qe_WholeValue;
};

struct TqGrid_Copy_Column_Request {
    // The current column's visual name, the other columns that may take its values, and the choice.
    std::u16string Title;
    std::vector<std::u16string> Targets;
    bool Move = false;
    std::u16string Target;
};

// Each returns true for OK, with the request filled in.
using TqGrid_Replace_Dialog = std::function<bool(TqDataGrid& Grid, TqGrid_Replace_Request& Request)>;
using TqGrid_Copy_Column_Dialog = std::function<bool(TqDataGrid& Grid, TqGrid_Copy_Column_Request& Request)>;
// The sort lines, pre-filled with the last advanced sort or the table's own sort.
using TqGrid_Sort_Dialog = std::function<bool(TqDataGrid& Grid, std::vector<TqTable_Sort_Column>& Lines)>;
// The index of the chosen name, -1 for Cancel.
using TqGrid_Search_Field_Dialog = std::function<int32_t(TqDataGrid& Grid, const std::vector<std::u16string>& Names)>;
