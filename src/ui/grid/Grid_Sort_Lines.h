#pragma once
// The lines of the advanced sort as the private table its dialog's grid edits: one row per sort
// key with "Field Name" (chosen from the fields of the grid's columns), "Inverse Order" ("No",
// "Yes", "Absolute Up", "Absolute Down") and the read-only "Kind" of the field.

#include "data/Table_Types.h"

#include <vector>

class TComponent;
class TqDataGrid;
class TqPrvTable;
class TqTable;

// A new private table owned by owner holding the lines (one empty line when there are none).
TqPrvTable* Make_Sort_Lines(TComponent* owner, TqDataGrid& grid, const std::vector<TqTable_Sort_Column>& lines);
// The lines the table holds, in order: those naming a field of the source table, each enabled,
// ascending for "No" and "Absolute Up", by absolute value for the two "Absolute" orders, at most 32.
std::vector<TqTable_Sort_Column> Read_Sort_Lines(TqTable& lines, TqTable& source);
// Sets a line's "Kind" to the kind of the field it names (empty for no field of the source).
void Refresh_Sort_Line_Kind(TqTable& lines, int32_t row, TqTable& source);
