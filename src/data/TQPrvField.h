#pragma once
// One column of a private table. A field that names a schema field in Link_To_Field mirrors it: the
// kind, length, limits, editor hints and captions come from there. Any other field stands alone with
// its own definition. The name, duty flags, run-time caption and JSON name are always its own.

#include "data/Schema_Enums.h"
#include "data/TqDataType.h"
#include "platform/Types.h"

#include <cstdint>
#include <string>
#include <string_view>

class TQPrvFields;
class TqPrvTable;
class TqScm;
class TqScmField;

class TQPrvField {
public:
    explicit TQPrvField(TQPrvFields* collection);
    TQPrvField(const TQPrvField&) = delete;
    TQPrvField& operator=(const TQPrvField&) = delete;

    TQPrvFields* Collection() const { return collection_; }
    // The private table that owns the collection.
    TqPrvTable* Table() const;

    const std::u16string& Name() const { return name_; }
    // Also derives the JSON name: each run of "-", digits, ASCII letters and "_" with its first
    // character raised, everything else dropped ("Size in MB" gives SizeInMB).
    void Set_Name(std::u16string_view name);
    const std::u16string& Json_Name() const { return json_name_; }

    TqDataType Kind = qe_String;
    std::u16string DefStr;
    bool DutyField = false;
    uint8_t DutyGroup = 0;
    bool CheckExtMinValue = false;
    bool CheckExtMaxValue = false;
    double ExtMinValue = 0;
    double ExtMaxValue = 0;
    TqEditorType EditorType = qe_Edit;
    bool ReadOnly = false;
    bool Hidden = false;
    // The schema field, in the table's schema table, that this column mirrors.
    std::u16string Link_To_Field;
    std::u16string StrMask;
    // The caption is the translation of the name.
    bool Trans_VisualName = false;
    TqEnforce_Input_Lang Enforce_Input_Lang = qe_Acceptable;

    // The own flag under the kind rule of the own kind.
    bool LocalLang() const;
    void Set_LocalLang(bool local_lang) { local_lang_ = local_lang; }
    // The linked schema field's length; else the own length, 0 read as 10 for a string kind and
    // as 0 for any other kind.
    uint16_t TextLength() const;
    void Set_TextLength(uint16_t length) { text_length_ = length; }
    bool IS_String_Field() const { return IS_String_Kind(Kind); }

    // The own values list, as stored.
    const std::u16string& ValuesList() const { return values_list_; }
    // Replaces the list line by line (rt_Add_Val with the length check).
    void Set_ValuesList(std::u16string_view text);
    // Appends one trimmed line; a string field shows a warning for a line longer than its length.
    void rt_Add_Val(std::u16string_view New, bool Skip_Length_Check);

    // The linked schema field, nothing when unlinked. Looked up again when the schema has changed
    // since the table linked its fields.
    TqScmField* Live_Link_To_Field() const;
    // Looks Link_To_Field up in the table's schema table; false when the name is given but not found.
    bool Link();

    // The caption: the run-time caption when set; else the linked field's caption in Lang; else the
    // name. Without Lang, the table's language.
    std::u16string VisualName(TqTranslation_Language Lang) const;
    std::u16string VisualName() const;

    // Run-time members.
    std::u16string rt_Visual_Name;
    // The status texts already reported as missing, each followed by "|".
    std::u16string Missing_Status_Val_String_;
    // Set by the row-size calculation.
    Tqds_FldStorage Storage = qe_WideChar;

private:
    bool Relink() const;

    TQPrvFields* collection_;
    std::u16string name_;
    std::u16string json_name_;
    bool local_lang_ = false;
    uint16_t text_length_ = 10;
    std::u16string values_list_;
    mutable TqScmField* link_ = nullptr;
    mutable const TqScm* linked_scm_ = nullptr;
    mutable int32_t linked_counter_ = 0;
};
