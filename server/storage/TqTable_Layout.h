#pragma once
// How a schema table lies in a folder's SQLite database: a table of the same name with the record
// attribute, then one column per field in field order. A string kind is a TEXT column; every other
// kind is a REAL column (for people and tools that read the database, and for comparisons) beside a
// BLOB column "<field>#x" with the exact 10-byte image of the 80-bit value, which is what the server
// reads back, so every value round-trips bit for bit. An index on (attribute, first field) serves
// records by key.

#include <string>

class TqScmField;
class TqScmTable;

// The record attribute column and its values' default.
inline constexpr const char* Attrib_Column = "\"#Attrib\"";
inline constexpr char16_t Normal_Attrib[] = u"N";

std::string Table_Identifier(const TqScmTable& table);
std::string Column_Identifier(const TqScmField& field);
// The exact-value column of a numeric field.
std::string Exact_Column_Identifier(const TqScmField& field);
// The columns that hold one field's value: one for a string kind, two for a number.
std::string Field_Columns(const TqScmField& field);
// CREATE TABLE and CREATE INDEX statements of a table.
std::string Create_Table_Sql(const TqScmTable& table);
