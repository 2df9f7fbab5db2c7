#pragma once
// One table of the schema: its cleaned name, its fields and the server-side storage description
// that this system keeps and returns without acting on it.

#include "data/Schema_Enums.h"
#include "data/TqScmFields.h"
#include "platform/Types.h"

#include <cstdint>
#include <string>
#include <string_view>

class TqScmTables;

class TqScmTable {
public:
    explicit TqScmTable(TqScmTables* collection);
    TqScmTable(const TqScmTable&) = delete;
    TqScmTable& operator=(const TqScmTable&) = delete;

    TqScmTables* Collection() const { return collection_; }

    const std::u16string& Name() const { return name_; }
    // Cleaned: markup and unsafe characters go; "DB_Objects" is refused.
    void Set_Name(std::u16string_view name);

    uint8_t IDE_Sortint_Level = 2;
    TqTableProtection Protection = qe_Edit_And_Rules;
    bool Translate_Fields = true;
    TqScmFields Fields;
    bool Export_To_Schema = false;
    TqTableStorage Storage = qe_Integer_Key_Optimized;
    std::u16string Notes;
    bool StoreOnBigFile = true;
    bool Secondary_Field_Must_Be_Unique = false;

    uint8_t Key_Upto_Field() const { return key_upto_field_; }
    // At most 3, and at most field count - 1 when the table has fields.
    void Set_Key_Upto_Field(uint8_t value);
    uint16_t Storage_By_Field() const { return storage_by_field_; }
    // An index not below the field count (when there are fields) becomes 0.
    void Set_Storage_By_Field(uint16_t value);
    uint32_t Storage_Key_Range_Per_File() const { return key_range_per_file_; }
    // 0 for one file, 1 for a file per key; otherwise 1 .. 1,000,000.
    void Set_Storage_Key_Range_Per_File(uint32_t value);

    // First field of that name (ASCII letters without case); nothing for an empty name.
    TqScmField* FindField(std::u16string_view field_name) const;
    TqScmField* FindField_By_VisualName(std::u16string_view visual_name, TqTranslation_Language at_lang) const;
    uint32_t Single_Record_Size_In_Bytes() const;

private:
    TqScmTables* collection_;
    std::u16string name_;
    uint8_t key_upto_field_ = 1;
    uint16_t storage_by_field_ = 0;
    uint32_t key_range_per_file_ = 5000;
};
