#pragma once
// The fields area: a labelled editor for each of its items, laid out in a grid of columns and rows
// that the items name, editing row 0 of the table it is bound to. Each editor writes its text into
// the row as the user types, so the row always holds what the user sees; the table's values come
// back into the editors when the table is initialised or refreshed. The area scrolls when it is
// shorter or narrower than its content.

#include "data/TqLinked_Control.h"
#include "data/TqTable.h"
#include "ui/controls/TORV_Control.h"
#include "ui/fields/TqField_Editor.h"

#include <memory>
#include <string>
#include <vector>

struct TqFA_Item {
    std::u16string FieldName;
    int32_t ON_Col = 0;
    int32_t ON_Row = 0;
};

class TqFields_Area : public TORV_Control, public TqLinked_Control {
public:
    static constexpr int32_t Margin = 8;
    static constexpr int32_t Gap = 12;
    static constexpr int32_t Label_Height = 20;
    static constexpr int32_t Min_Column_Width = 150;
    static constexpr int32_t Max_Column_Width = 360;
    // Grid positions beyond this are clamped: a table has at most 2001 fields, so every one of them
    // still has a place of its own.
    static constexpr int32_t Max_Position = 2001;

    explicit TqFields_Area(TComponent* owner);
    ~TqFields_Area() override;

    TqTable* HTable() const;
    void Set_HTable(TqTable* table);
    std::vector<TqFA_Item> Items;
    TqFA_Item& Add_Item(std::u16string_view FieldName);
    // Removes the items and their editors.
    void Clear_Items();

    // Builds an editor for every item whose field the table has, lays them out and loads row 0.
    void GlobalInit();
    int32_t Recommended_Width() const { return Content_.cx; }
    uint16_t Recommended_Height() override;
    // Raised when the natural height changed.
    TNotifyEvent FA_Height_Changed;
    // Focuses the named field's editor (the first editor without a name), scrolled into view, with
    // its text selected; false when there is no such editor.
    bool SetFocus_And_Edit(std::u16string_view FieldName = {});
    // The editor of a field, none when it has none.
    TqField_Editor* Editor(std::u16string_view FieldName) const;
    // Every key pressed in an editor comes here first; a key set to 0 goes no further.
    TKeyEvent Editor_KeyDown;
    // The visible editors in layout order.
    std::vector<TqField_Editor*> Editors() const;

    TqTable* Linked_Table() const override { return HTable(); }
    void Table_Action(TqTable_Link_Action action) override;

    void Get_Scroll_Ranges(int32_t& HRange, int32_t& HPosition, int32_t& VPosition, int32_t& VRange) override;
    void Scroll_Position_Changed(bool Horizontal, int32_t Position) override;
    void Draw_Content(TCanvas& Canvas) override;
    void Resized() override;
    void LocalLang_Changed() override;

private:
    struct Field_Slot {
        TqFA_Item Item;
        int32_t Column = -1;
        std::u16string Label;
        bool Duty = false;
        TRect Box;  // label and editor, in content coordinates
        std::unique_ptr<TqField_Editor> Edit;
    };

    void Build_Editors();
    void Lay_Out();
    void Place_Editors();
    void Load_Row();
    void Store(Field_Slot& Slot);
    void Key_Down(uint16_t& Key, TShiftState Shift);
    void Scroll_Into_View(const Field_Slot& Slot);
    int32_t Natural_Width(const Field_Slot& Slot);
    TPoint Origin() const { return {Margin - Scroll_X_, Margin - Scroll_Y_}; }

    TqTable* HTable_ = nullptr;
    std::weak_ptr<void> Table_Alive_;
    std::vector<Field_Slot> Slots_;
    TSize Content_{0, 0};
    int32_t Scroll_X_ = 0;
    int32_t Scroll_Y_ = 0;
    bool Loading_ = false;
};
