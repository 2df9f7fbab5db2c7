/*
 * Lets the server client treat plain and private tables alike. A dynamic_cast to TqPrvTable picks
 * the private path, and Wire_Field maps columns to schema fields. Row streaming is handed straight
 * to the table's own stream methods.
 */
#include "client/Client_Tables.h"

#include "data/TqPrvTable.h"
#include "data/TqScmTable.h"
#include "data/TqTable.h"
#include "platform/Text.h"

bool Is_Private_Table(TqTable& table)
{
    return dynamic_cast<TqPrvTable*>(&table) != nullptr;
}

TqScmField* Wire_Field(TqTable& table, int32_t column)
{
    // A private column without a live link gives null, and Select_Text skips it.
    if (auto* private_table = dynamic_cast<TqPrvTable*>(&table)) {
        TQPrvField* field = private_table->Fields.Items(column);
        return field ? field->Live_Link_To_Field() : nullptr;
    }
    TqScmTable* schema_table = table.Table();
    // A plain table without a schema table gives null for every column.
    return schema_table ? schema_table->Fields.Items(column) : nullptr;
}

std::u16string Select_Text(TqTable& table)
{
    std::u16string text;
    for (int32_t column = 0; column < table.ColCount(); ++column)
        if (TqScmField* field = Wire_Field(table, column))
            Add_Line(field->Name, text);
    return text;
}

bool Save_Wire_Rows(TqTable& table, TqStream& stream)
{
    return table.Save_Rows_To_Stream(stream, true);
}

bool Load_Wire_Rows(TqTable& table, TqStream& stream, int32_t size)
{
    return table.Load_Rows_From_Stream(stream, true, size);
}
