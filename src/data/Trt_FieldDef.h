#pragma once
// The view of one table column that grids, fields areas, the clipboard writer and the server
// client read.

#include "data/Schema_Enums.h"
#include "data/TqDataType.h"
#include "platform/Types.h"

#include <cstdint>
#include <string>

struct Trt_FieldDef {
    std::u16string Name;
    std::u16string VisualName;
    TqDataType Kind = qe_String;
    bool LocalLang = false;
    uint16_t TextLength = 10;
    std::u16string DefStr;
    bool Duty = false;
    bool Hidden = false;
    bool ReadOnly = false;
    bool CheckExtMinValue = false;
    bool CheckExtMaxValue = false;
    double ExtMinValue = 0;
    double ExtMaxValue = 0;
    TqEditorType EditorType = qe_Edit;
    TqEnforce_Input_Lang Enforce_Input_Lang = qe_None;
    bool IS_String_Field = true;
    bool Spare_Field = true;
    uint8_t DutyGroup = 0;
    std::u16string StrMask;
    bool IS_Customized = false;
    int32_t TableCol = -1;
    std::u16string Json_Name;
    TqTranslation_Language Language = qe_English;
    std::u16string rt_WebModule_Data;

    // Takes what a schema field and a private table's own field both define: kind, language flag,
    // length, default, limits, editor hints and mask.
    template <class Field>
    void Copy_Definition(const Field& field)
    {
        Kind = field.Kind;
        LocalLang = field.LocalLang();
        TextLength = field.TextLength();
        DefStr = field.DefStr;
        CheckExtMinValue = field.CheckExtMinValue;
        CheckExtMaxValue = field.CheckExtMaxValue;
        ExtMinValue = field.ExtMinValue;
        ExtMaxValue = field.ExtMaxValue;
        EditorType = field.EditorType;
        Enforce_Input_Lang = field.Enforce_Input_Lang;
        IS_String_Field = field.IS_String_Field();
        StrMask = field.StrMask;
    }
};
