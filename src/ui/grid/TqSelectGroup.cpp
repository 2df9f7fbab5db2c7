/*
 * Implements a checkable list control. Items_ holds the lines and their checked state, Item_Index_
 * is the cursor line and Top_Line_ is the first line drawn. Keys, clicks and the wheel change
 * these and toggle checks, and each change calls Invalidate so Draw_Content repaints. Keys the
 * list does not handle itself become requests to the parent through Request.
 */
#include "ui/grid/TqSelectGroup.h"

#include "ui/controls/Skin.h"
#include "ui/edits/Edit_Rules.h"

#include <algorithm>

namespace {

constexpr int64_t Sender_Group = 6;

// Do_KeyDown consults this key and shift table only after space and the arrows; Request_For_Key
// yields 0 for a key that is not listed.
constexpr TqKey_Request Group_Requests[] = {
    {VK_TAB, 0, qe_Req_Tab},           {VK_TAB, ssShift, qe_Req_Shift_Tab}, {VK_RETURN, 0, qe_Req_Enter},
    {VK_ESCAPE, 0, qe_Req_Escape},     {VK_RETURN, ssShift, qe_Req_Shift_Enter},
    {VK_RETURN, ssCtrl, qe_Req_Ctrl_Enter},
};

}  // namespace

TqSelectGroup::TqSelectGroup(TComponent* owner) : TORV_Control(owner)
{
    TabStop = true;
    Set_Color(Edit_Face_Color);
    Enable_Menu_Corner_Scroll_Button = false;
}

void TqSelectGroup::Set_Items(std::u16string_view Lines)
{
    Items_.Set_Text(Lines);
    // A new list resets the cursor and the scroll, so old indices cannot point past its end.
    Item_Index_ = Top_Line_ = 0;
    Invalidate();
}

int32_t TqSelectGroup::Lines_Shown() const
{
    // The 2 pixels are the frame. For example, a client height of 90 gives 88 / 22 = 4 lines, and
    // the result is never below 1.
    return std::max(1, (ClientHeight() - 2) / Line_Height);
}

void TqSelectGroup::Set_Item_Index(int32_t Index)
{
    const int32_t count = Items_.Data_RowCount();
    // On an empty list the index stays unchanged.
    if (count == 0)
        return;
    Item_Index_ = std::clamp(Index, 0, count - 1);
    // Keep the current line in view.
    if (Item_Index_ < Top_Line_)
        Top_Line_ = Item_Index_;
    else if (Item_Index_ >= Top_Line_ + Lines_Shown())
        Top_Line_ = Item_Index_ - Lines_Shown() + 1;
    Invalidate();
}

void TqSelectGroup::Toggle(int32_t Index)
{
    Items_.SetItemChecked(Index, !Items_.GetItemChecked(Index));
    Invalidate();
}

void TqSelectGroup::Request(uint8_t Code)
{
    // Nothing is posted without the editor rules on or without a parent, yet Do_KeyDown still
    // zeroes the key.
    if (Enable_Innr_Editor_Rules && Parent())
        Post_Request(*this, Code, Sender_Group);
}

void TqSelectGroup::Do_KeyDown(uint16_t& Key, TShiftState Shift)
{
    const int32_t last = Items_.Data_RowCount() - 1;
    if (Key == VK_SPACE && Shift == 0) {
        Toggle(Item_Index_);
    } else if (Key == VK_UP && Shift == 0) {
        // At the first line, Up asks the parent to move instead; Down does the same at the last
        // line. On an empty list, last is -1, so Down always requests.
        if (Item_Index_ <= 0)
            Request(qe_Req_Up);
        else
            Set_Item_Index(Item_Index_ - 1);
    } else if (Key == VK_DOWN && Shift == 0) {
        if (Item_Index_ >= last)
            Request(qe_Req_Down);
        else
            Set_Item_Index(Item_Index_ + 1);
    } else if (const uint8_t request = Request_For_Key(Group_Requests, Key, Shift)) {
        Request(request);
    } else {
        // Unhandled keys keep their value, so the caller can still act on them.
        return;
    }
    Key = 0;
}

void TqSelectGroup::Content_MouseDown(TMouseButton Button, TShiftState, int32_t, int32_t Y)
{
    SetFocus();
    // The 1-pixel top border is skipped: Y from 1 to 22 maps to Top_Line_. Y below 1 is rejected
    // explicitly because integer division would map Y 0 to the first line too.
    const int32_t line = Top_Line_ + (Y - 1) / Line_Height;
    if (Button != mbLeft || Y < 1 || line >= Items_.Data_RowCount())
        return;
    Set_Item_Index(line);
    Toggle(line);
}

void TqSelectGroup::Do_MouseWheel(int32_t, int32_t Steps, TShiftState)
{
    // The wheel scrolls only and leaves the cursor alone. For example, 10 rows with 4 shown keep
    // Top_Line_ within 0 to 6.
    const int32_t most = std::max(0, Items_.Data_RowCount() - Lines_Shown());
    Top_Line_ = std::clamp(Top_Line_ - Steps, 0, most);
    Invalidate();
}

void TqSelectGroup::Focus_Changed(bool Lost)
{
    if (Lost)
        Request(qe_Req_Focus_Lost);
    Invalidate();
}

int32_t TqSelectGroup::Natural_Width()
{
    int32_t widest = 0;
    for (int32_t i = 0; i < Items_.Data_RowCount(); ++i)
        widest = std::max(widest, Measure_Text(Items_.GetStringItem(i), false, 0, true).cx);
    // The check box column, the text's far margin and the frame, as Draw_Content places them.
    return widest + 24 + 4 + 2;
}

void TqSelectGroup::Draw_Content(TCanvas& Canvas)
{
    const bool rtl = Is_Right_To_Left();
    Canvas.Brush.Color = Focused() ? Skin_Focus_Color : Edit_Face_Color;
    Canvas.FillRect(ClientRect());
    Canvas.Font.Size = Skin_Font_Size;
    const int32_t count = Items_.Data_RowCount();
    // One extra line is painted so that a partly visible last line appears.
    const int32_t until = std::min(count, Top_Line_ + Lines_Shown() + 1);
    for (int32_t i = Top_Line_; i < until; ++i) {
        const int32_t top = 1 + (i - Top_Line_) * Line_Height;
        const TRect line{1, top, ClientWidth() - 1, top + Line_Height};
        if (i == Item_Index_ && Focused()) {
            Canvas.Brush.Color = Skin_Selection_Color;
            Canvas.FillRect(line);
        }
        const int32_t box_x = rtl ? line.Right - 18 : line.Left + 4;
        // The 13-pixel box is centred in the line: (22 - 13) / 2 = 4.
        Draw_Check_Box(box_x, top + (Line_Height - 13) / 2, Enabled(), Items_.GetItemChecked(i));
        Canvas.Font.Color = 0;
        const TRect text = rtl ? TRect{line.Left + 4, top, line.Right - 24, line.Bottom}
                               : TRect{line.Left + 24, top, line.Right - 4, line.Bottom};
        Canvas.DrawTextW(Items_.GetStringItem(i), text,
                         DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | (rtl ? DT_RIGHT | DT_RTLREADING : DT_LEFT));
    }
    // The outline is drawn last with a clear brush so the lines stay visible, and the brush is
    // then set back to solid.
    Canvas.Pen.Color = 0xB0B0B0;
    Canvas.Brush.Style = bsClear;
    Canvas.Rectangle(0, 0, ClientWidth(), ClientHeight());
    Canvas.Brush.Style = bsSolid;
}
