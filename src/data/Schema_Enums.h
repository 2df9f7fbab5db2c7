#pragma once
// The small one-byte enumerations of schema properties; their order is fixed.

#include <cstdint>

// Editor the grid and the fields area use for a field.
enum TqEditorType : uint8_t {
    qe_Edit,
    qe_Select,
    qe_Memo,
    qe_PopupList,
    qe_SelectEdit,
    qe_GroupSelect,
    qe_TextMemo,
    qe_PopupEdit
};

enum TqEnforce_Input_Lang : uint8_t {
    qe_Acceptable,
    qe_EnglishOnly,
    qe_None
};

enum TqTableProtection : uint8_t {
    qe_Edit_And_Rules,
    qe_Edit_Only,
    qe_Rules_Only,
    qe_Protected
};

enum TqTableStorage : uint8_t {
    qe_Integer_Key_Optimized,
    qe_OneFile,
    qe_FilePerPrimaryKey
};

enum TqDBO_Storage : uint8_t {
    qe_Separated_Files,
    qe_HDD_Container,
    qe_SSD_Container
};
