/*
 * Looks up a table of the server's schema and returns pointers to its fields. With no names given
 * it returns all fields in schema order; otherwise it returns the named ones in the order given.
 */
#include "server/Row_Fields.h"

#include "data/TqScm.h"
#include "data/TqScmField.h"
#include "data/TqScmTable.h"
#include "server/storage/Server_Schema.h"

std::vector<const TqScmField*> Row_Fields(const std::u16string& table, const std::vector<std::u16string>& fields)
{
    const TqScmTable& schema_table = *Server_Schema().FindTable(table);
    std::vector<const TqScmField*> list;
    if (fields.empty()) {
        for (int i = 0; i < schema_table.Fields.Count(); ++i)
            list.push_back(schema_table.Fields.Items(i));
    } else {
        for (const std::u16string& name : fields)
            list.push_back(schema_table.FindField(name));
    }
    return list;
}
