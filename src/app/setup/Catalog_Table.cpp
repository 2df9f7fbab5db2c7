/*
 * Builds the catalog's private query table and adds each column linked to the field of the same
 * name. The hidden columns differ from the shown ones only in the last AddNew flag.
 */
#include "app/setup/Catalog_Table.h"

#include "data/App_Schema.h"
#include "data/TqPrvTable.h"

std::unique_ptr<TqPrvTable> Create_Catalog_Table()
{
    auto table = std::make_unique<TqPrvTable>();
    table->Set_Name(u"App_UpdatesQry");
    table->TableName = App_Updates_Table;
    const char16_t* const shown[] = {u"Application Name", u"Lastest Update", u"Size in MB"};
    const char16_t* const hidden[] = {u"About this Application", u"Kill Process Before Installing",
                                      u"Run Application After Installing", u"Category"};
    for (const char16_t* name : shown)
        table->Fields.AddNew(name, u"", qe_String, false, 0, qe_Edit, false, true, false)->Link_To_Field = name;
    for (const char16_t* name : hidden)
        table->Fields.AddNew(name, u"", qe_String, false, 0, qe_Edit, false, true, true)->Link_To_Field = name;
    // Runs only after every field has been added.
    table->GlobalInit();
    return table;
}
