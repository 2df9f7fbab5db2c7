/*
 * Holds its own copy of the items, a cursor row and a first visible row, and draws rows downwards
 * from that first row at a fixed pitch. Set_Cursor is the one way the cursor moves: it clamps the
 * row, scrolls it into view and repaints, and keys, mouse and search all go through it. Choices,
 * Tab, Escape and focus loss become requests to Requests_Target, or to the parent when no target
 * is set, and none is sent while loading. F3 steps through further rows containing the typed text,
 * wrapping at the end.
 */
#include "ui/edits/TqSelect_List.h"

#include "platform/Text.h"
#include "ui/controls/Skin.h"
#include "ui/edits/Edit_Rules.h"
#include "ui/markup/Markup_Text.h"

#include <algorithm>
#include <utility>

namespace {

constexpr TColor List_Face = 0xFFFFFF;
constexpr TColor Row_Line = 0xD0D0D0;
constexpr size_t Max_Search_Length = 100;

}  // namespace

TqSelect_List::TqSelect_List(TComponent* owner) : TORV_Control(owner)
{
    Set_Color(List_Face);
    TabStop = true;
    Want_TAB_Flag_ = true;
    Enable_1Step_Scroll_Button = false;
}

void TqSelect_List::Set_Items(const TqStringList& items)
{
    Items_.Assign(items);
    Set_Enable_Scrollbars(ssVertical);
    // Re-applies the cursor against the new count.
    Set_Cursor(Cursor_);
}

void TqSelect_List::Set_Cursor(int row)
{
    // Example: with 5 items, row 9 becomes 4 and row -3 becomes -1. An empty list always gives -1.
    Cursor_ = Count() == 0 ? -1 : std::clamp(row, -1, Count() - 1);
    Scroll_To_Cursor();
    Repaint(true);
}

int32_t TqSelect_List::Row_Pitch() { return Text_Height(true) + 8; }

// Example: height 288 and pitch 24 give 12 rows. Never fewer than 1, so paging and scrolling still
// move in a short list.
int TqSelect_List::Visible_Rows() { return std::max(1, Height() / std::max<int32_t>(Row_Pitch(), 1)); }

int TqSelect_List::Row_At(int32_t y)
{
    // Example: Top_ 3, pitch 24 and y 50 give row 5. A negative y, or a row past the last, gives
    // -1.
    const int row = Top_ + y / std::max<int32_t>(Row_Pitch(), 1);
    return y >= 0 && row < Count() ? row : -1;
}

void TqSelect_List::Scroll_To_Cursor()
{
    const int rows = Visible_Rows();
    // Scrolls only as far as needed. The clamp afterwards keeps Top_ at or below Count minus the
    // visible rows, so no empty space shows at the bottom. A cursor of -1 only gets the clamp.
    if (Cursor_ >= 0 && Cursor_ < Top_)
        Top_ = Cursor_;
    else if (Cursor_ >= Top_ + rows)
        Top_ = Cursor_ - rows + 1;
    Top_ = std::clamp(Top_, 0, std::max(0, Count() - rows));
}

// A new height changes how many rows are visible, so the scroll position is recomputed.
void TqSelect_List::Resized() { Set_Cursor(Cursor_); }

void TqSelect_List::Get_Scroll_Ranges(int32_t& HRange, int32_t& HPosition, int32_t& VPosition, int32_t& VRange)
{
    HRange = 0, HPosition = 0;
    // Example: 30 items with 12 visible give a range of 18.
    VRange = std::max(0, Count() - Visible_Rows());
    VPosition = Top_;
}

void TqSelect_List::Scroll_Position_Changed(bool Horizontal, int32_t Position)
{
    if (!Horizontal)
        Top_ = std::clamp(Position, 0, std::max(0, Count() - Visible_Rows()));
}

void TqSelect_List::Request(uint8_t request)
{
    if (!Is_Loading())
        Post_Request_To(Requests_Target ? Requests_Target : Parent(), request, qe_Sender_List);
}

void TqSelect_List::Draw_Content(TCanvas& Canvas)
{
    const int32_t pitch = Row_Pitch();
    const bool rtl = Is_Right_To_Left();
    // The scroll bar's width is kept free on the left when right to left, else on the right.
    const int32_t bar = Has_Scroll_Bar(2) ? Skin_Scroll_Size : 0;
    const int32_t left = rtl ? bar : 0, right = Width() - (rtl ? 0 : bar);
    for (int row = Top_; row < Count() && (row - Top_) * pitch < Height(); ++row) {
        const int32_t top = (row - Top_) * pitch;
        if (row == Cursor_) {
            Canvas.Brush.Set_Color(Focused() ? Skin_Selection_Color : 0xF0F0F0);
            // The fill stops one pixel short of the pitch, leaving that pixel row for the line
            // below.
            Canvas.FillRect({left, top, right, top + pitch - 1});
        }
        Canvas.Pen = TCanvas_Pen{Row_Line, 1, psSolid};
        Canvas.MoveTo(left, top + pitch - 1);
        Canvas.LineTo(right, top + pitch - 1);
        Reset_Canvas_Font(Canvas, true);
        Canvas.Brush.Style = bsClear;
        Draw_Markup_Text(Canvas, Item(row), {left + 3, top + 1, right - 3, top + pitch - 1}, rtl ? 2 : 0, 1);
    }
}

void TqSelect_List::Content_MouseDown(TMouseButton Button, TShiftState, int32_t, int32_t Y)
{
    if (Button != mbLeft)
        return;
    // Only a press that began here lets a drag move the cursor and lets the release choose.
    Pressed_ = true;
    if (const int row = Row_At(Y); row >= 0)
        Set_Cursor(row);
}

void TqSelect_List::Content_MouseMove(TShiftState, int32_t, int32_t Y)
{
    if (const int row = Row_At(Y); Pressed_ && row >= 0 && row != Cursor_)
        Set_Cursor(row);
}

void TqSelect_List::Content_MouseUp(TMouseButton Button, TShiftState, int32_t, int32_t Y)
{
    // Only a press that began in the list chooses: the release of the click that opened it does not.
    const bool pressed = std::exchange(Pressed_, false);
    if (Button == mbLeft && pressed && Row_At(Y) >= 0)
        Request(qe_Req_Value_Changed);
}

void TqSelect_List::Corner_Button_Click(bool) { Request(qe_Req_Escape); }

void TqSelect_List::Do_KeyDown(uint16_t& Key, TShiftState Shift)
{
    // Only Shift, Ctrl and Alt count, so Alt+Enter means Alt alone.
    const TShiftState modifiers = Shift & (ssShift | ssCtrl | ssAlt);
    // Example: 12 visible rows page by 11, keeping one row on show.
    const int page = std::max(1, Visible_Rows() - 1);
    switch (Key) {
    case VK_UP: Set_Cursor(std::max(Cursor_ - 1, 0)); break;
    // Set_Cursor clamps the end. From -1, both Up and Down land on row 0.
    case VK_DOWN: Set_Cursor(Cursor_ + 1); break;
    case VK_PRIOR: Set_Cursor(std::max(Cursor_ - page, 0)); break;
    case VK_NEXT: Set_Cursor(Cursor_ + page); break;
    case VK_HOME: Set_Cursor(0); break;
    case VK_END: Set_Cursor(Count() - 1); break;
    case VK_F3: Find_Next(); break;
    case VK_RETURN: Request(modifiers == ssAlt ? qe_Req_Enter : qe_Req_Value_Changed); break;
    case VK_ESCAPE: Request(qe_Req_Escape); break;
    case VK_TAB: Request(modifiers & ssShift ? qe_Req_Shift_Tab : qe_Req_Tab); break;
    // Keys not handled here pass on unchanged. Handled ones are set to 0.
    default: return;
    }
    Key = 0;
}

void TqSelect_List::Do_KeyPress(char16_t& Key)
{
    // Backspace on an empty search still runs Search_Changed, which puts the cursor on row 0.
    // Control characters other than Backspace pass on.
    if (Key == VK_BACK) {
        if (!Search_.empty())
            Search_.pop_back();
    } else if (Key >= 32 && Search_.size() < Max_Search_Length) {
        Search_ += Key;
    } else {
        return;
    }
    Key = 0;
    Search_Changed();
}

void TqSelect_List::Search_Changed()
{
    if (OnSearch)
        OnSearch();
    if (Search_.empty()) {
        Set_Cursor(0);
        return;
    }
    // The prefix pass runs first. Example: items Ann and Ben with search n: no item begins with n,
    // Ann contains it, so row 0. With no match the cursor stays where it is.
    for (const bool prefix : {true, false})
        for (int row = 0; row < Count(); ++row)
            if (prefix ? Starts_With_Text(Search_, Item(row)) : Contains_Text(Search_, Item(row))) {
                Set_Cursor(row);
                return;
            }
}

void TqSelect_List::Find_Next()
{
    // Example: 5 rows with the cursor on 3 are checked in the order 4, 0, 1, 2, 3, so the cursor
    // row comes last.
    if (Search_.size() < 2 || Count() == 0)
        return;
    for (int step = 1; step <= Count(); ++step) {
        const int row = (std::max(Cursor_, 0) + step) % Count();
        if (Contains_Text(Search_, Item(row))) {
            Set_Cursor(row);
            return;
        }
    }
}

void TqSelect_List::Focus_Changed(bool Lost)
{
    Repaint(true);
    // Focus loss is only reported. The request's target decides what follows.
    if (Lost)
        Request(qe_Req_Focus_Lost);
}
