/*
 * Turns the edit into a multi-line one: Multi_Line makes the base wrap lines and scroll
 * vertically, and Normalise_Insert keeps line breaks as CR LF. The optional vertical scroll bar
 * takes its room from the text area through Scroll_Bar_Width. Clicks in its track are handled here
 * before reaching the edit, and it is painted after the edit's own painting. Up, Down and the page
 * keys go through Move_Vertically, which keeps the column in Goal_X_ across moves.
 */
#include "ui/edits/TCustomMemo.h"

#include "ui/controls/Skin.h"

#include <algorithm>

namespace {

// Lines scrolled for each wheel step of 120.
constexpr int32_t Wheel_Lines = 3;
constexpr int32_t Min_Thumb = 12;
constexpr TColor Track_Color = 0xF0F0F0;
constexpr TColor Thumb_Color = 0xC2C2C2;

}  // namespace

TCustomMemo::TCustomMemo(TComponent* owner) : TCustomEdit(owner)
{
    SetBounds(0, 0, 185, 89);
    // Focusing a memo does not select all its text.
    AutoSelect = false;
    Relayout();
}

void TCustomMemo::Set_ScrollBars(TScrollStyle style)
{
    Scroll_Bars_ = style;
    // Relayout is needed because the bar's width changes the wrap width.
    Relayout();
}

int32_t TCustomMemo::Scroll_Bar_Width() const
{
    // A horizontal bar alone takes no room, and none is drawn.
    return Scroll_Bars_ == ssVertical || Scroll_Bars_ == ssBoth ? int32_t(Skin_Scroll_Size) : 0;
}

// DLGC_WANTALLKEYS lets keys such as Enter reach the memo instead of the dialog.
uint32_t TCustomMemo::WMGetDlgCode() { return TCustomEdit::WMGetDlgCode() | DLGC_WANTALLKEYS; }

std::u16string TCustomMemo::Normalise_Insert(std::u16string_view text) const
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            out += u"\r\n";
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

void TCustomMemo::Scroll_Lines(int32_t lines) { Set_Scroll_Y(Scroll_Y() + lines * Layout().Line_Height()); }

// Aims at the middle of the caret's row plus dy, kept inside the laid-out text. Goal_X_ is set
// after Move_Caret because Move_Caret resets it, so repeated Up or Down keeps the first column.
void TCustomMemo::Move_Vertically(int32_t dy, bool extend)
{
    const TRect caret = Layout().Caret_Rect(Caret());
    const int32_t goal = Goal_X_ >= 0 ? Goal_X_ : caret.Left;
    const int32_t y = std::clamp(caret.Top + caret.Height() / 2 + dy, 0, std::max(Layout().Height() - 1, 0));
    Move_Caret(Layout().Position_At(goal, y), extend);
    Goal_X_ = goal;
}

bool TCustomMemo::Edit_Key(uint16_t key, TShiftState shift)
{
    // Ctrl and Alt keys, such as Ctrl+Home, are left to the edit.
    if (shift & (ssAlt | ssCtrl))
        return TCustomEdit::Edit_Key(key, shift);
    const bool extend = (shift & ssShift) != 0;
    const int32_t page = std::max(Text_Area().Height() - Layout().Line_Height(), Layout().Line_Height());
    switch (key) {
    case VK_UP: Move_Vertically(-Layout().Line_Height(), extend); return true;
    case VK_DOWN: Move_Vertically(Layout().Line_Height(), extend); return true;
    case VK_PRIOR:
        // The view scrolls first, then the caret moves the same distance, so it keeps its place on
        // screen.
        Set_Scroll_Y(Scroll_Y() - page);
        Move_Vertically(-page, extend);
        return true;
    case VK_NEXT:
        Set_Scroll_Y(Scroll_Y() + page);
        Move_Vertically(page, extend);
        return true;
    default: return TCustomEdit::Edit_Key(key, shift);
    }
}

bool TCustomMemo::MouseWheel(TShiftState, int32_t delta, TPoint)
{
    // One step up (delta 120) scrolls 3 lines towards the top. Integer division makes small deltas
    // count: 40 gives -1, but 30 gives 0.
    Scroll_Lines(-delta * Wheel_Lines / 120);
    return true;
}

TRect TCustomMemo::Scroll_Track() const
{
    const int32_t width = Scroll_Bar_Width();
    if (width == 0)
        return {};
    const int32_t inset = BorderStyle() == bsSingle ? 1 : 0;
    // The track runs the full height inside the border, at the right edge or, right to left, at
    // the left.
    const int32_t left = Right_To_Left() ? inset : Width() - inset - width;
    return {left, inset, left + width, Height() - inset};
}

TRect TCustomMemo::Scroll_Thumb() const
{
    const TRect track = Scroll_Track();
    const int32_t total = std::max(Layout().Height(), 1);
    const int32_t view = Text_Area().Height();
    if (track.Empty() || total <= view)
        return {};
    // The thumb's height is the visible share of the track, between Min_Thumb and the whole track.
    // Example: track 87, view 81, total 324 gives 21. Its top moves in proportion to Scroll_Y over
    // the travel left.
    const int32_t height = std::clamp(int32_t(int64_t(track.Height()) * view / total), Min_Thumb, track.Height());
    const int64_t travel = int64_t(track.Height() - height) * Scroll_Y();
    const int32_t top = track.Top + int32_t(travel / std::max(Max_Scroll_Y(), 1));
    return {track.Left + 2, top, track.Right - 2, top + height};
}

void TCustomMemo::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y)
{
    const TRect track = Scroll_Track();
    // Clicks outside the track go to the edit.
    if (track.Empty() || x < track.Left || x >= track.Right) {
        TCustomEdit::MouseDown(button, shift, x, y);
        return;
    }
    const TRect thumb = Scroll_Thumb();
    if (thumb.Empty())
        return;
    // Clicks above or below the thumb page by one view; a click on the thumb starts a drag.
    if (y < thumb.Top)
        Set_Scroll_Y(Scroll_Y() - Text_Area().Height());
    else if (y >= thumb.Bottom)
        Set_Scroll_Y(Scroll_Y() + Text_Area().Height());
    else {
        Dragging_Thumb_ = true;
        Thumb_Grab_ = y - thumb.Top;
    }
}

void TCustomMemo::MouseMove(TShiftState shift, int32_t x, int32_t y)
{
    if (!Dragging_Thumb_) {
        TCustomEdit::MouseMove(shift, x, y);
        return;
    }
    const TRect track = Scroll_Track();
    const TRect thumb = Scroll_Thumb();
    const int32_t travel = std::max(track.Height() - thumb.Height(), 1);
    // The thumb's top is mapped back onto the scroll range; Set_Scroll_Y clamps the result.
    Set_Scroll_Y(int32_t(int64_t(y - Thumb_Grab_ - track.Top) * Max_Scroll_Y() / travel));
}

void TCustomMemo::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y)
{
    Dragging_Thumb_ = false;
    TCustomEdit::MouseUp(button, shift, x, y);
}

void TCustomMemo::Paint()
{
    // The bar is painted over the edit's own painting.
    TCustomEdit::Paint();
    const TRect track = Scroll_Track();
    if (track.Empty())
        return;
    TCanvas& canvas = Canvas();
    canvas.Brush.Set_Color(Track_Color);
    canvas.FillRect(track);
    const TRect thumb = Scroll_Thumb();
    if (thumb.Empty())
        return;
    canvas.Brush.Set_Color(Thumb_Color);
    canvas.FillRect(thumb);
}
