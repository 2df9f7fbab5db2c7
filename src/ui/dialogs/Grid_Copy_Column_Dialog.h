#pragma once
// The grid's copy/move column dialog: a field-entry dialog titled with the column's visual name that
// asks whether to copy or move its data and into which of the other columns.

#include "ui/grid/TqGrid_Dialogs.h"

bool Grid_Copy_Column_Dialog(TqDataGrid& Grid, TqGrid_Copy_Column_Request& Request);
