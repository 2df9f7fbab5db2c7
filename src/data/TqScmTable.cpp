/*
 * Holds a schema table's cleaned name, its fields and its storage settings. The setters clamp each
 * setting against the current field count or the storage kind. Fields are looked up by name or by
 * caption, and the record size is summed over them.
 */
#include "data/TqScmTable.h"

#include "data/Schema_Names.h"
#include "platform/Text.h"

#include <algorithm>

TqScmTable::TqScmTable(TqScmTables* collection) : Fields(this), collection_(collection) {}

void TqScmTable::Set_Name(std::u16string_view name)
{
    name_ = Clean_Schema_Name(name, u"Wrong Table Name");
}

void TqScmTable::Set_Key_Upto_Field(uint8_t value)
{
    // Two fields give limit 1, so 5 is stored as 1; with no fields the limit stays 3. The field
    // count at the time of the call decides.
    int limit = 3;
    if (Fields.Count() > 0)
        limit = std::min(limit, Fields.Count() - 1);
    key_upto_field_ = uint8_t(std::min<int>(value, limit));
}

void TqScmTable::Set_Storage_By_Field(uint16_t value)
{
    // With 4 fields, 4 or more becomes 0; with no fields any value is kept.
    storage_by_field_ = (Fields.Count() > 0 && value >= Fields.Count()) ? 0 : value;
}

void TqScmTable::Set_Storage_Key_Range_Per_File(uint32_t value)
{
    // The result depends on Storage, so Storage must be set before this call; only
    // qe_Integer_Key_Optimized uses the value, and 0 becomes 1.
    switch (Storage) {
    case qe_OneFile: key_range_per_file_ = 0; break;
    case qe_FilePerPrimaryKey: key_range_per_file_ = 1; break;
    case qe_Integer_Key_Optimized: key_range_per_file_ = std::clamp<uint32_t>(value, 1, 1000000); break;
    }
}

TqScmField* TqScmTable::FindField(std::u16string_view field_name) const
{
    if (field_name.empty())
        return nullptr;
    for (int i = 0; i < Fields.Count(); ++i)
        if (Same_Text(Fields.Items(i)->Name, field_name))
            return Fields.Items(i);
    return nullptr;
}

TqScmField* TqScmTable::FindField_By_VisualName(std::u16string_view visual_name,
                                                TqTranslation_Language at_lang) const
{
    if (visual_name.empty())
        return nullptr;
    // The caption is read in the given language, so the same text can find a field under one
    // language and miss it under another.
    for (int i = 0; i < Fields.Count(); ++i)
        if (Same_Text(Fields.Items(i)->VisualName(at_lang), visual_name))
            return Fields.Items(i);
    return nullptr;
}

uint32_t TqScmTable::Single_Record_Size_In_Bytes() const
{
    uint32_t size = 0;
    for (int i = 0; i < Fields.Count(); ++i)
        size += Fields.Items(i)->Size_In_Bytes();
    return size;
}
