#pragma once
// What the server client needs of tables, plain and private: which schema field each column
// carries on the wire, and the row stream that carries the rows.

#include <cstdint>
#include <string>

class TqScmField;
class TqStream;
class TqTable;

bool Is_Private_Table(TqTable& table);
// The schema field a column stands for on the wire: a private table's linked field (nothing for an
// unlinked column), a plain table's own field.
TqScmField* Wire_Field(TqTable& table, int32_t column);
// The schema field names of a private table's linked columns, in column order, joined by CR LF.
std::u16string Select_Text(TqTable& table);
// Writes the rows at the stream's position (a private table only its linked columns).
bool Save_Wire_Rows(TqTable& table, TqStream& stream);
// Replaces the rows with Size bytes of records from the stream's position.
bool Load_Wire_Rows(TqTable& table, TqStream& stream, int32_t size);
