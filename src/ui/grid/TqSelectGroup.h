#pragma once
// The grid's editor for a field that holds a group of choices: the values list shown as lines with
// check boxes, the field's text checked line by line. Space or a click checks and unchecks the line
// under the cursor; with the editor rules on, Enter, Escape, Tab, Shift+Tab and the arrows past the
// first or last line post their requests (sender 6) to the parent, as the edits do.

#include "platform/TqStringList.h"
#include "ui/controls/TORV_Control.h"

class TqSelectGroup : public TORV_Control {
public:
    static constexpr int32_t Line_Height = 22;

    explicit TqSelectGroup(TComponent* owner);

    TqStringList& Items() { return Items_; }
    // The lines to choose from, one item each; nothing checked.
    void Set_Items(std::u16string_view Lines);
    // The checked lines joined by CR LF, and the setter that checks exactly the lines named.
    std::u16string Checked_Text() const { return Items_.Checked_Items_Text(); }
    void Set_Checked_Text(std::u16string_view Text) { Items_.Set_Checked_Items_Text(Text); Invalidate(); }
    int32_t Item_Index() const { return Item_Index_; }
    void Set_Item_Index(int32_t Index);
    void Toggle(int32_t Index);
    int32_t Top_Line() const { return Top_Line_; }
    // The width that shows the longest line whole beside its check box.
    int32_t Natural_Width();
    bool Enable_Innr_Editor_Rules = false;

    void Do_KeyDown(uint16_t& Key, TShiftState Shift) override;
    void Content_MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void Do_MouseWheel(int32_t Reserved, int32_t Steps, TShiftState Shift) override;
    void Focus_Changed(bool Lost) override;
    void Draw_Content(TCanvas& Canvas) override;

private:
    int32_t Lines_Shown() const;
    void Request(uint8_t Code);

    TqStringList Items_;
    int32_t Item_Index_ = 0;
    int32_t Top_Line_ = 0;
};
