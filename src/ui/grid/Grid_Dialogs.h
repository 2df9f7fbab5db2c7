#pragma once
// The grid's own dialogs, the ones its commands open unless the application sets others: the
// advanced sort (a grid of sort lines), the field search (the columns' names to choose from) and
// search and replace (one row of fields: the column, old and new value, the method). Each is a
// TqGrid_Dialog_Form in the grid's language, matching a hook of TqGrid_Dialogs.h.

#include "ui/grid/TqGrid_Dialogs.h"

bool Show_Sort_Dialog(TqDataGrid& Grid, std::vector<TqTable_Sort_Column>& Lines);
int32_t Show_Search_Field_Dialog(TqDataGrid& Grid, const std::vector<std::u16string>& Names);
bool Show_Replace_Dialog(TqDataGrid& Grid, TqGrid_Replace_Request& Request);
