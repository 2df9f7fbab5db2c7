#pragma once
// A private table: a TqTable whose columns are declared on the table itself, as private fields,
// instead of being taken whole from a schema table. Each field either links to a field of the
// schema table named by TableName or stands alone; TableName may be empty when none links.
// Query results are held in private tables: the row stream then carries only the linked columns.

#include "data/TQPrvFields.h"
#include "data/TqTable.h"

#include <cstdint>
#include <string>
#include <string_view>

class TqPrvTable : public TqTable {
public:
    explicit TqPrvTable(TComponent* owner = nullptr);

    TQPrvFields Fields;
    // When set, a linked column takes Hidden and ReadOnly from its schema field.
    bool Live_Fields_Permissions = false;

    // The private field of that name (ASCII letters without case), nothing when none.
    TQPrvField* FindField(std::u16string_view TField) const;
    // Every stand-alone field with Trans_VisualName takes the caption of its name in the table's
    // language as its run-time caption.
    void Refresh_Captions();

    uint32_t Calc_Single_Row_SizeInBytes(bool Only_Real_Table_Fields) override;
    int32_t ColCount() const override;
    std::u16string Field_Name_By_Index(int32_t Index) const override;
    TqDataType Field_Kind_By_Index(int32_t Index) const override;
    std::u16string Field_DefStr_By_Index(int32_t Index) const override;
    std::u16string Field_StrMask_By_Index(int32_t Index) const override;
    bool Duty_Group_Filled(uint8_t DutyGroup) override;
    // By private name first, then by the name of a linked schema field.
    int32_t Get_Field_Index(std::u16string_view FldName, bool Alert_On_Error) override;
    Trt_FieldDef Get_Field_Def(int32_t Index, bool ExportProtection) override;
    std::u16string Get_Field_ValList(int32_t Index) override;
    int32_t Get_Field_Index_Json(std::u16string_view JsonFldName) override;
    // Binds TableName, links the fields, refreshes captions, then resets as a table does.
    void GlobalInit() override;
    void Clear() override;
    bool Empty(int32_t FromCol) override;

protected:
    bool Is_Private_Table() const override { return true; }
    TqScmField* Column_Schema_Field(int32_t Index) const override;
    std::u16string Field_Visual_Name_At(int32_t Index, TqTranslation_Language Lang) const override;
    std::u16string* Missing_Status_List(int32_t Index) override;
    void Language_Changed() override { Refresh_Captions(); }
    TqRow_Layout Row_Layout(bool Only_Real_Table_Fields) override;
};
