/*
 * Derives the SQL names and the creation script of a schema table. Identifiers are UTF-8 names
 * quoted by Sql_Identifier. Create_Table_Sql writes the attribute column, then for each field
 * either one TEXT column or a REAL and a BLOB column, then the key index.
 */
#include "server/storage/TqTable_Layout.h"

#include "data/TqScmField.h"
#include "data/TqScmTable.h"
#include "platform/Unicode.h"
#include "server/storage/TqSql_Database.h"

std::string Table_Identifier(const TqScmTable& table) { return Sql_Identifier(Wide_To_Utf8(table.Name())); }

std::string Column_Identifier(const TqScmField& field) { return Sql_Identifier(Wide_To_Utf8(field.Name)); }

std::string Exact_Column_Identifier(const TqScmField& field)
{
    // The suffix is added before quoting, so field Price gives "Price#x".
    return Sql_Identifier(Wide_To_Utf8(field.Name) + "#x");
}

std::string Field_Columns(const TqScmField& field)
{
    if (field.IS_String_Field())
        return Column_Identifier(field);
    // The order, value then exact image, matches the column order of Create_Table_Sql.
    return Column_Identifier(field) + ", " + Exact_Column_Identifier(field);
}

std::string Create_Table_Sql(const TqScmTable& table)
{
    const std::string name = Table_Identifier(table);
    // IF NOT EXISTS leaves an existing table unchanged, so this statement adds no columns to it.
    std::string sql = "CREATE TABLE IF NOT EXISTS " + name + " (" + Attrib_Column + " TEXT NOT NULL DEFAULT 'N'";
    for (int i = 0; i < table.Fields.Count(); ++i) {
        const TqScmField& field = *table.Fields.Items(i);
        if (field.IS_String_Field())
            sql += ", " + Column_Identifier(field) + " TEXT NOT NULL DEFAULT ''";
        else
            sql += ", " + Column_Identifier(field) + " REAL, " + Exact_Column_Identifier(field) + " BLOB";
    }
    sql += ");\n";
    // A table without fields gets no index, having no first field to key on.
    if (table.Fields.Count() > 0)
        sql += "CREATE INDEX IF NOT EXISTS " + Sql_Identifier(Wide_To_Utf8(table.Name()) + "#key") + " ON " + name +
               " (" + Attrib_Column + ", " + Column_Identifier(*table.Fields.Items(0)) + ");\n";
    return sql;
}
