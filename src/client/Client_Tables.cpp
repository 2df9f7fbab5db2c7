#include "client/Client_Tables.h"

#include "data/TqScmTable.h"
#include "data/TqTable.h"
#include "platform/Text.h"

bool Is_Private_Table(TqTable& /*table*/)
{
    return false;
}

TqScmField* Wire_Field(TqTable& table, int32_t column)
{
    TqScmTable* schema_table = table.Table();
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

bool Save_Wire_Rows(TqTable& /*table*/, TqStream& /*stream*/)
{
    return false;
}

bool Load_Wire_Rows(TqTable& /*table*/, TqStream& /*stream*/, int32_t /*size*/)
{
    return false;
}
