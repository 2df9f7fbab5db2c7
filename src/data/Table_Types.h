#pragma once
// The enumerations, records and event types of in-memory tables.

#include "data/TqDataType.h"
#include "platform/Types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Field-name lists: sort keys, search fields and search keys.
using TqFlds_Name_Array = std::vector<std::u16string>;

// How field definitions are presented to grids and editors.
enum TqTableAccess : uint8_t {
    qe_Standard,
    qe_ReadOnly,
    qe_Fixing_Data_Interface,
    qe_ReadOnly_No_Hidden
};

// Script hooks a designer may mark; stored only.
enum TqScript_Event : uint8_t {
    qe_BeforeEdit,
    qe_AfterEdit,
    qe_AfterLoad,
    qe_AfterAdd,
    qe_BeforeDelete,
    qe_AfterDelete,
    qe_FormShow,
    qe_HideThisTable
};
// A set of TqScript_Event: bit n stands for event n.
using TqScript_Events = uint8_t;
constexpr TqScript_Events Script_Event_Bit(TqScript_Event event) { return TqScript_Events(1u << event); }

// How the keys of a condition combine.
enum Tqds_Logic : uint8_t {
    qe_AND,
    qe_OR,
    qe_AND_NOT,
    qe_OR_NOT
};

enum TqReplaceMethod : uint8_t {
    qe_WholeValue,
    qe_ContString,
    qe_Override,
    qe_GroupItem
};

enum TqBuild_Index_Tree : uint8_t {
    qe_Check_IF_Index_Exist,
    qe_Free_RAM,
    qe_Create_IfNotExist,
    qe_CreateAnyway
};

// One of the 32 sort keys of a table.
struct TqTable_Sort_Column {
    bool Enabled = false;
    int32_t ColNum = 0;
    bool IncOrd = false;
    TqDataType Kind = qe_String;
    bool ABS_Val = false;
    std::u16string FldName;
    bool Use_Flag_Value = false;
};

inline constexpr int Max_Sort_Columns = 32;

// A table's own language for captions, values lists and Bool words.
struct TqObject_Own_Translation {
    bool Enabled = false;
    TqTranslation_Language Lang = qe_English;
    std::u16string Yes;
    std::u16string No;
};

// The rows a grid has selected and its current field.
struct TqdgSelection {
    int32_t FromRow = 0;
    int32_t UntilRow = 0;
    std::u16string Field_Name;
    std::u16string Visual_Name;
};

// The rows a paste filled: FromRow .. UntilRow, both -1 when nothing was pasted.
struct TqdgNewLines {
    int32_t FromRow = -1;
    int32_t UntilRow = -1;
};

// Events. Field names arrive in lower case (ASCII letters).
using Tqt_ConfimEventA = std::function<void(const std::u16string& FieldName, int32_t DsRow, bool& Confirm)>;
using Tqt_ConfimEventB = std::function<void(const std::u16string& FieldName, bool& Confirm)>;
using Tqt_ExeCellEvent = std::function<void(const std::u16string& FieldName)>;
using Tqt_PasteEvent = std::function<void(int32_t FromRow, int32_t UntilRow)>;
using Tqt_CellModified = std::function<void(int32_t Col, int32_t Row, const std::u16string& OlderValueStr,
                                            const std::u16string& NewValueStr)>;
using Tqt_IndexCallback = std::function<void(int32_t Row, bool& StopLoop)>;
using Tqt_CompareEvent = std::function<void(int32_t Row1, int32_t Row2, bool& SameGroup)>;
