#pragma once
// The columns of a data grid, in display order. Each item names a field of the grid's table; the
// run-time fields are filled when the grid binds the item to that field and reset otherwise.

#include "data/Schema_Enums.h"
#include "data/TqDataType.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TqDataGrid;

class TqDG_Item {
public:
    std::u16string Link_To_Field;

    int32_t rt_TblCol = -1;
    int32_t rt_Icons_Count = 0;
    TqDataType rt_Field_Kind = qe_String;
    TqEditorType rt_Field_Editor = qe_Edit;
    bool rt_Checkboxes = false;
    bool rt_ColorPicker = false;
    bool rt_Password = false;
    uint16_t rt_Minimal_Width = 0;
    uint16_t rt_DataMaxWidth = 0;

    // Unbound: no table column, every other run-time field zero.
    void Reset_Column();
};

class TqDG_Items_Collection {
public:
    static constexpr int32_t Max_Items = 2000;

    explicit TqDG_Items_Collection(TqDataGrid& owner) : Owner_(owner) {}

    TqDataGrid& Owner() const { return Owner_; }
    int32_t Count() const { return int32_t(Items_.size()); }
    // A new item for the field, or none for an empty name or a collection already past its limit.
    TqDG_Item* Add(std::u16string_view Link_To_Field);
    // The first item linked to the field (ASCII letters without case), -1 when none.
    int32_t FindField(std::u16string_view Name) const;
    // The item at Index, none out of range.
    TqDG_Item* GetItem(int32_t Index) const;
    void Delete(int32_t Index);
    void Clear() { Items_.clear(); }

private:
    TqDataGrid& Owner_;
    std::vector<std::unique_ptr<TqDG_Item>> Items_;
};
