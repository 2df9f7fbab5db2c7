#pragma once
// One field of a schema table: its kind, length, editing hints, limits, values list and captions.

#include "data/Field_Translation.h"
#include "data/Schema_Enums.h"
#include "data/TqDataType.h"
#include "platform/Types.h"

#include <cstdint>
#include <string>
#include <string_view>

class TqScmFields;
class TqScmTable;

class TqScmField {
public:
    explicit TqScmField(TqScmFields* collection);
    TqScmField(const TqScmField&) = delete;
    TqScmField& operator=(const TqScmField&) = delete;

    TqScmFields* Collection() const { return collection_; }
    // The table that owns the collection.
    TqScmTable* Table() const;

    std::u16string Name;
    TqDataType Kind = qe_String;
    std::u16string DefStr;
    bool DutyField = false;
    uint8_t DutyGroup = 0;
    bool CheckExtMinValue = false;
    double ExtMinValue = 0;
    bool CheckExtMaxValue = false;
    double ExtMaxValue = 0;
    TqEditorType EditorType = qe_Edit;
    bool ReadOnly = false;
    bool SpareField = false;
    bool InnerField = false;
    bool Trans_ValuesList = false;
    std::u16string StrMask;
    std::u16string Prev_Field_Names;
    TqEnforce_Input_Lang Enforce_Input_Lang = qe_Acceptable;

    // Read through the kind rule: only String, Serial, Name, Bool, Status and Month honour the flag.
    bool LocalLang() const;
    void Set_LocalLang(bool local_lang) { local_lang_ = local_lang; }

    // A string kind reads a stored 0 as 10; every other kind reads 0.
    uint16_t TextLength() const;
    void Set_TextLength(uint16_t length) { text_length_ = length; }

    bool IS_String_Field() const { return IS_String_Kind(Kind); }
    Tqds_FldStorage StorageType() const { return Storage_Of_Kind(Kind); }
    uint32_t Size_In_Bytes() const { return Storage_Size(StorageType(), TextLength()); }

    // The caption in a language (qe_Unknown: the application language): the custom caption, else
    // the translated caption, else the field name.
    std::u16string VisualName(TqTranslation_Language at_lang) const;
    std::u16string VisualName() const;
    // Sets the caption (and the custom caption when there is one) of every language.
    void Set_Field_Caption(const std::u16string& new_vis_name);

    // The values list in a language (qe_Unknown: the application language). A single-line status
    // field whose name contains "Lang" is a language chooser: the language names follow its list.
    std::u16string ValuesList(TqTranslation_Language lang) const;
    std::u16string ValuesList() const;
    const std::u16string& Stored_ValuesList() const { return values_list_; }
    // Replaces the list line by line (rt_Add_Val with the length check).
    void Set_ValuesList(std::u16string_view text);
    // Appends one trimmed line; a string field warns about a line longer than its length.
    void rt_Add_Val(std::u16string_view new_value, bool skip_length_check);

    Trt_Field_Translation_Node Translation;
    // The status texts already reported as missing, each followed by "|".
    std::u16string Missing_Status_Val_String_;
    // Empty for schema fields.
    std::u16string Json_Name;

private:
    TqScmFields* collection_;
    bool local_lang_ = false;
    uint16_t text_length_ = 10;
    std::u16string values_list_;
};
