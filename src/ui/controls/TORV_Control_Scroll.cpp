// The self-drawn scroll bars of TORV_Control: layout, hit zones, mouse and wheel, drawing.
#include "ui/controls/Skin.h"
#include "ui/controls/TORV_Control.h"

#include <algorithm>

namespace {

// Passed to Place_Thumb for the horizontal bar; Min_VThumb is the vertical bar's counterpart.
constexpr int32_t Min_HThumb = 50;
constexpr int32_t Min_VThumb = 30;
// Pixels trimmed from each side of the thumb strip across the bar.
constexpr int32_t Thumb_Inset = 3;
// During a drag, a pointer this close to either end of the track, or past it, snaps to that end of
// the range.
constexpr int32_t Thumb_Drag_Margin = 10;
// Finish_Borders keeps the buttons only when the range exceeds Min_Range_For_Buttons and the
// distance between borders 3 and 4 exceeds this.
constexpr int32_t Min_Track_For_Buttons = 100;
constexpr int32_t Min_Range_For_Buttons = 10;
// Bar_Face fills the bar and the corner, Held_Face marks the zone being pressed, and Glyph_Color
// draws the arrows, thumb and corner lines.
constexpr TColor Bar_Face = 0xD9D9D9;
constexpr TColor Held_Face = 0xFFD3A8;
constexpr TColor Glyph_Color = 0x808080;

// Zone codes relative to a bar's base (0 horizontal, 10 vertical).
constexpr uint8_t Zone_Thumb = 1, Zone_First = 2, Zone_Back = 3, Zone_Forward = 4, Zone_Last = 5, Zone_Track = 6;

// Inclusive at both ends; when low > high nothing matches, so a collapsed zone is never hit.
bool Between(int32_t value, int32_t low, int32_t high)
{
    return value >= low && value <= high;
}

// Lays one bar's borders out along a side of the given length, shifted by offset.
void Base_Borders(TqScroll_Data& bar, int32_t length, int32_t offset)
{
    const int32_t s = Skin_Scroll_Size;
    // Borders 1-2 frame the first button, 2-3 the back button, 3-4 the track, 4-5 the forward
    // button and 5-6 the last button. Border 6 stops one square short so the corner stays free.
    // With size 17 and length 300 the result is {0, 0, 17, 34, 248, 265, 282}.
    bar.Pix = {0, 0, s, 2 * s, length - 3 * s - 1, length - 2 * s - 1, length - s - 1};
    for (int i = 1; i <= 6; ++i)
        bar.Pix[i] += offset;
}

void Finish_Borders(TqScroll_Data& bar, bool one_step_buttons)
{
    // Without one-step buttons the back and forward zones shrink to nothing, and the track reaches
    // from the first button to the last.
    if (!one_step_buttons) {
        bar.Pix[3] = bar.Pix[2];
        bar.Pix[4] = bar.Pix[5];
    }
    // This is decided after that collapse, so the length test sees the real track.
    bar.Have_Buttons = bar.LastPosRange > Min_Range_For_Buttons && bar.Pix[4] - bar.Pix[3] > Min_Track_For_Buttons;
}

uint8_t Zone_Along(const TqScroll_Data& bar, int32_t along)
{
    // A bar with nothing to scroll reports qe_Scroll_Dead everywhere.
    if (bar.LastPosRange < 1)
        return qe_Scroll_Dead;
    const auto& p = bar.Pix;
    // Border pixels belong to no button. With borders 0, 17 and 34, along = 10 is the first
    // button, 17 is no button, and 20 is the back button.
    if (bar.Have_Buttons) {
        if (Between(along, p[1] + 1, p[2] - 1))
            return Zone_First;
        if (Between(along, p[2] + 1, p[3] - 1))
            return Zone_Back;
        if (Between(along, p[4] + 1, p[5] - 1))
            return Zone_Forward;
        if (Between(along, p[5] + 1, p[6] - 1))
            return Zone_Last;
    }
    // The thumb covers thumb + 1 through thumb + Slider_SizePix, the same pixels Draw_Bar paints.
    // It is tested before the track it lies on.
    const int32_t thumb = bar.Track_Start() + bar.Slider_FromPix;
    if (Between(along, thumb + 1, thumb + bar.Slider_SizePix))
        return Zone_Thumb;
    if (Between(along, bar.Track_Start() + 1, bar.Track_End() - 1))
        return Zone_Track;
    return qe_Scroll_None;
}

// A small arrow (4 pixels deep) centred on (cx, cy), pointing along (dx, dy) (one of them 0, the
// other -1 or 1), with a bar across its tip for the jump-to-the-end buttons.
void Draw_Arrow(TCanvas& canvas, int32_t cx, int32_t cy, int32_t dx, int32_t dy, bool with_bar)
{
    // Maps a step along the arrow and a step across it to canvas points. The across offsets are
    // symmetric, so the sign flip with direction does no harm.
    auto at = [&](int32_t forward, int32_t across) {
        return TPoint{cx + forward * dx + across * dy, cy + forward * dy + across * dx};
    };
    const TPoint arrow[] = {at(2, 0), at(-2, -4), at(-2, 4)};
    canvas.Brush.Set_Color(Glyph_Color);
    canvas.Pen = TCanvas_Pen{Glyph_Color, 1, psSolid};
    canvas.Polygon(arrow);
    if (!with_bar)
        return;
    // The bar is 2 pixels deep past the tip. min and max order the corners, which come out
    // reversed for a negative direction. Pointing right from (50, 20) gives rect {53, 16, 55, 25};
    // pointing left gives a = (47, 24), b = (46, 16) and rect {46, 16, 48, 25}.
    const TPoint a = at(3, -4), b = at(4, 4);
    canvas.FillRect({std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X) + 1, std::max(a.Y, b.Y) + 1});
}

}  // namespace

void TORV_Control::Set_Enable_Scrollbars(TScrollStyle style)
{
    if (style == FEnable_Scrollbars)
        return;
    // The delayed repaint lets Do_Paint reread the ranges and reset the bars now disabled.
    FEnable_Scrollbars = style;
    Repaint(true);
}

bool TORV_Control::Has_Scroll_Bar(uint8_t Which) const
{
    // A bar counts only when it has a range. Which 0 means either bar, 1 horizontal, 2 vertical
    // and 3 both.
    const bool h = Hscroll.LastPosRange > 0, v = Vscroll.LastPosRange > 0;
    switch (Which) {
    case 0: return h || v;
    case 1: return h;
    case 2: return v;
    case 3: return h && v;
    default: return false;
    }
}

bool TORV_Control::Bar_Enabled(bool Horizontal) const
{
    return Horizontal ? (FEnable_Scrollbars == ssHorizontal || FEnable_Scrollbars == ssBoth)
                      : (FEnable_Scrollbars == ssVertical || FEnable_Scrollbars == ssBoth);
}

void TORV_Control::Layout_Scroll_Bars()
{
    // LastPosRange must already be set: the lone-bar test and Have_Buttons read it.
    const int32_t s = Skin_Scroll_Size;
    const bool rtl = Is_Right_To_Left();
    // Right to left, the vertical bar sits at the left edge, so the horizontal bar starts one
    // square in.
    Base_Borders(Hscroll, Width(), rtl ? s : 0);
    Base_Borders(Vscroll, Height(), 0);
    // With at most one bar, right to left moves borders 1 to 3 left by one square, otherwise
    // borders 4 to 6 move right. The vertical bar always grows downward.
    if (!Enable_Menu_Corner_Scroll_Button && !Has_Scroll_Bar(3)) {
        // A lone bar takes the corner square too.
        for (int i = rtl ? 1 : 4; i <= (rtl ? 3 : 6); ++i)
            Hscroll.Pix[i] += rtl ? -s : s;
        for (int i = 4; i <= 6; ++i)
            Vscroll.Pix[i] += s;
    }
    // This runs after that extension, so the button decision sees the final track.
    Finish_Borders(Hscroll, Enable_1Step_Scroll_Button);
    Finish_Borders(Vscroll, Enable_1Step_Scroll_Button);
    Hscroll.Place_Thumb(Min_HThumb, rtl);
    Vscroll.Place_Thumb(Min_VThumb, false);
}

uint8_t TORV_Control::Scroll_Part_At(int32_t X, int32_t Y) const
{
    const int32_t s = Skin_Scroll_Size, w = Width(), h = Height();
    // The vertical bar's column: x from 0 to s - 1 right to left, otherwise from w - s + 1 to w.
    const bool in_column = Is_Right_To_Left() ? Between(X, 0, s - 1) : Between(X, w - s + 1, w);
    if (Enable_Menu_Corner_Scroll_Button && Has_Scroll_Bar(0) && Y > h - s && in_column)
        return qe_Scroll_Corner;
    // The bottom row is tested before the column, so without a corner button the corner square
    // counts as horizontal.
    if (Bar_Enabled(true) && Y > h - s)
        return Zone_Along(Hscroll, X);
    if (Bar_Enabled(false) && in_column) {
        const uint8_t zone = Zone_Along(Vscroll, Y);
        // Vertical zones are moved to base 10: Zone_Back becomes 13.
        return zone == qe_Scroll_None || zone == qe_Scroll_Dead ? zone : uint8_t(zone + 10);
    }
    return qe_Scroll_None;
}

void TORV_Control::Set_Scroll_Position(bool Horizontal, int32_t Position)
{
    TqScroll_Data& bar = Horizontal ? Hscroll : Vscroll;
    // max with 0 keeps the bounds ordered when the range is negative. In a range of 100, a
    // position of 150 becomes 100 and -5 becomes 0.
    bar.Position = std::clamp(Position, 0, std::max(bar.LastPosRange, 0));
    Layout_Scroll_Bars();
    // Listeners are told even when the clamped position is unchanged; the caller repaints.
    try {
        Scroll_Position_Changed(Horizontal, bar.Position);
    } catch (...) {
    }
}

void TORV_Control::Press_Scroll_Part(int32_t X, int32_t Y)
{
    // The zone stays recorded until mouse up or leave. Meanwhile Draw_Bar highlights it and
    // Do_Paint stops rereading the ranges.
    BtnDownIndex = Scroll_Part_At(X, Y);
    const bool rtl = Is_Right_To_Left();
    // A step that overshoots is clamped: at position 3 with a step of 10, Back asks for -7 and
    // gets 0.
    const int32_t step = Scroll_1Step_Jump_Size;
    const int32_t h_pos = Hscroll.Position, h_range = Hscroll.LastPosRange;
    const int32_t v_pos = Vscroll.Position, v_range = Vscroll.LastPosRange;
    switch (BtnDownIndex) {
    case qe_VScroll_First: Set_Scroll_Position(false, 0); break;
    case qe_VScroll_Last: Set_Scroll_Position(false, v_range); break;
    case qe_VScroll_Back:
        if (v_pos > 0)
            Set_Scroll_Position(false, v_pos - step);
        break;
    case qe_VScroll_Forward:
        if (v_pos < v_range)
            Set_Scroll_Position(false, v_pos + step);
        break;
    case qe_VScroll_Track:
        // A track click jumps to the pointer and becomes a thumb press, so later moves drag the
        // thumb.
        Set_Scroll_Position(false, Vscroll.Position_At(Y, false));
        BtnDownIndex = qe_VScroll_Thumb;
        break;
    // Right to left, the first button sits at the end of the range.
    case qe_HScroll_First: Set_Scroll_Position(true, rtl ? h_range : 0); break;
    case qe_HScroll_Last: Set_Scroll_Position(true, rtl ? 0 : h_range); break;
    case qe_HScroll_Back:
    case qe_HScroll_Forward: {
        // Right to left, the button nearer the start of the bar moves towards the end of the range.
        const bool towards_end = (BtnDownIndex == qe_HScroll_Forward) != rtl;
        if (towards_end && h_pos < h_range)
            Set_Scroll_Position(true, h_pos + step);
        else if (!towards_end && h_pos > 0)
            Set_Scroll_Position(true, h_pos - step);
        break;
    }
    case qe_HScroll_Track:
        Set_Scroll_Position(true, Hscroll.Position_At(X, rtl));
        BtnDownIndex = qe_HScroll_Thumb;
        break;
    default: break;
    }
}

void TORV_Control::Do_MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    if (FEnable_Scrollbars != ssNone && BtnDownIndex == qe_Scroll_None) {
        Press_Scroll_Part(X, Y);
        // The corner stays held until mouse up, so it is painted held before the click handler
        // runs.
        if (BtnDownIndex == qe_Scroll_Corner) {
            Repaint(false);
            Corner_Button_Click(false);
            return;
        }
    }
    // Any scroll part held, new or left over, keeps the press from reaching the content.
    if (BtnDownIndex != qe_Scroll_None) {
        Repaint(false);
        return;
    }
    try {
        Content_MouseDown(Button, Shift, X, Y);
    } catch (...) {
    }
    if (Auto_Paint_Flag)
        Repaint(false);
}

void TORV_Control::Do_MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    // Releasing a scroll part only ends the press; the content gets no mouse up.
    if (BtnDownIndex != qe_Scroll_None) {
        BtnDownIndex = qe_Scroll_None;
        Repaint(false);
        return;
    }
    try {
        Content_MouseUp(Button, Shift, X, Y);
    } catch (...) {
    }
    if (Auto_Paint_Flag)
        Repaint(false);
}

void TORV_Control::Do_MouseMove(TShiftState Shift, int32_t X, int32_t Y)
{
    const bool thumb = BtnDownIndex == qe_HScroll_Thumb || BtnDownIndex == qe_VScroll_Thumb;
    // Outside the control counts as leaving, except during a drag, where points past the edges
    // still snap the thumb to the ends.
    if ((X < 0 || Y < 0 || X > Width() || Y > Height()) && !thumb) {
        Do_MouseLeave();
        return;
    }
    if (thumb) {
        Drag_Thumb(X, Y);
        return;
    }
    if (BtnDownIndex != qe_Scroll_None)
        return;
    try {
        Content_MouseMove(Shift, X, Y);
    } catch (...) {
    }
}

void TORV_Control::Drag_Thumb(int32_t X, int32_t Y)
{
    const bool horizontal = BtnDownIndex == qe_HScroll_Thumb;
    const TqScroll_Data& bar = horizontal ? Hscroll : Vscroll;
    const bool mirrored = horizontal && Is_Right_To_Left();
    const int32_t along = horizontal ? X : Y;
    int32_t position;
    // With Track_Start at 34, along = 40 is below 44 and gives 0, or the range end when mirrored.
    if (along < bar.Track_Start() + Thumb_Drag_Margin)
        position = mirrored ? bar.LastPosRange : 0;
    else if (along > bar.Track_End() - Thumb_Drag_Margin)
        position = mirrored ? 0 : bar.LastPosRange;
    else
        position = bar.Position_At(along, mirrored);
    // A position that is unchanged or out of range neither notifies nor repaints.
    if (position == bar.Position || position < 0 || position > bar.LastPosRange)
        return;
    Set_Scroll_Position(horizontal, position);
    Repaint(false);
}

void TORV_Control::Do_MouseLeave()
{
    Close_Hint_Balloon();
    // Ends any press or drag held.
    BtnDownIndex = qe_Scroll_None;
    try {
        Content_MouseLeave();
    } catch (...) {
    }
}

void TORV_Control::Do_MouseWheel(int32_t, int32_t Steps, TShiftState)
{
    if (Vscroll.LastPosRange <= 0 || Steps == 0)
        return;
    // Set_Scroll_Position clamps the result; a Steps of -4 moves back four jump sizes.
    Set_Scroll_Position(false, Vscroll.Position + Steps * Scroll_1Step_Jump_Size);
    Repaint(false);
}

void TORV_Control::Do_Paint(TCanvas& Canvas)
{
    // During a press the ranges are not reread, so positions set by dragging are not overwritten.
    if (FEnable_Scrollbars != ssNone && BtnDownIndex == qe_Scroll_None) {
        int32_t h_range = 0, h_position = 0, v_position = 0, v_range = 0;
        Get_Scroll_Ranges(h_range, h_position, v_position, v_range);
        Hscroll.LastPosRange = h_range, Hscroll.Position = h_position;
        Vscroll.LastPosRange = v_range, Vscroll.Position = v_position;
        if (!Bar_Enabled(true))
            Hscroll = TqScroll_Data{};
        if (!Bar_Enabled(false))
            Vscroll = TqScroll_Data{};
        Layout_Scroll_Bars();
    } else if (FEnable_Scrollbars == ssNone && (Hscroll.LastPosRange != 0 || Vscroll.LastPosRange != 0)) {
        Hscroll = TqScroll_Data{};
        Vscroll = TqScroll_Data{};
    }
    // The bars are drawn over the content.
    Draw_Content(Canvas);
    if (FEnable_Scrollbars != ssNone)
        Draw_Scroll_Bars(Canvas);
}

TRect TORV_Control::Zone_Rect(bool Horizontal, int32_t from, int32_t to) const
{
    const int32_t s = Skin_Scroll_Size;
    if (Horizontal)
        return {from, Height() - s, to, Height()};
    const int32_t left = Is_Right_To_Left() ? 0 : Width() - s;
    return {left, from, left + s, to};
}

void TORV_Control::Draw_Scroll_Bars(TCanvas& Canvas)
{
    if (Has_Scroll_Bar(1))
        Draw_Bar(Canvas, Hscroll, true);
    if (Has_Scroll_Bar(2))
        Draw_Bar(Canvas, Vscroll, false);
    // The corner is filled when it is a button, or when both bars leave a gap there.
    if ((Enable_Menu_Corner_Scroll_Button && Has_Scroll_Bar(0)) || Has_Scroll_Bar(3))
        Draw_Corner(Canvas);
}

void TORV_Control::Draw_Bar(TCanvas& Canvas, const TqScroll_Data& bar, bool Horizontal)
{
    const auto& p = bar.Pix;
    const uint8_t base = Horizontal ? 0 : 10;
    Canvas.Pen = TCanvas_Pen{Bar_Face, 1, psSolid};
    Canvas.Brush.Set_Color(Bar_Face);
    Canvas.FillRect(Zone_Rect(Horizontal, p[1], p[6] + 1));
    // The other bar's codes never equal 1 to 6 here: a vertical 13 stays 13, and a horizontal 3 on
    // the vertical bar gives -7.
    const int32_t held = BtnDownIndex - base;
    auto zone = [&](int32_t code, int32_t from, int32_t to, int32_t direction, bool with_bar) {
        // The border pixel stays unpainted, matching Zone_Along.
        const TRect r = Zone_Rect(Horizontal, from + 1, to);
        if (held == code) {
            Canvas.Brush.Set_Color(Held_Face);
            Canvas.FillRect(r);
        }
        const int32_t cx = r.Left + r.Width() / 2, cy = r.Top + r.Height() / 2;
        Draw_Arrow(Canvas, cx, cy, Horizontal ? direction : 0, Horizontal ? 0 : direction, with_bar);
    };
    if (bar.Have_Buttons) {
        zone(Zone_First, p[1], p[2], -1, true);
        if (p[3] > p[2])
            zone(Zone_Back, p[2], p[3], -1, false);
        if (p[5] > p[4])
            zone(Zone_Forward, p[4], p[5], 1, false);
        zone(Zone_Last, p[5], p[6], 1, true);
    }
    // The same pixels Zone_Along counts as thumb; the thumb is drawn even without buttons.
    const int32_t from = bar.Track_Start() + bar.Slider_FromPix + 1;
    const TRect strip = Zone_Rect(Horizontal, from, from + bar.Slider_SizePix);
    if (held == Zone_Thumb) {
        Canvas.Brush.Set_Color(Held_Face);
        Canvas.FillRect(strip);
    }
    Canvas.Brush.Set_Color(Glyph_Color);
    Canvas.FillRect(Horizontal ? TRect{strip.Left, strip.Top + Thumb_Inset, strip.Right, strip.Bottom - Thumb_Inset}
                               : TRect{strip.Left + Thumb_Inset, strip.Top, strip.Right - Thumb_Inset, strip.Bottom});
}

void TORV_Control::Draw_Corner(TCanvas& Canvas)
{
    const int32_t s = Skin_Scroll_Size;
    const int32_t left = Is_Right_To_Left() ? 0 : Width() - s;
    const TRect corner{left, Height() - s, left + s, Height()};
    Canvas.Brush.Set_Color(BtnDownIndex == qe_Scroll_Corner ? Held_Face : Bar_Face);
    Canvas.FillRect(corner);
    if (!Enable_Menu_Corner_Scroll_Button)
        return;
    // Three lines, 8 pixels wide and 3 apart, drawn only when the corner is a button.
    const int32_t cx = corner.Left + s / 2, cy = corner.Top + s / 2;
    Canvas.Brush.Set_Color(Glyph_Color);
    for (int32_t line = -1; line <= 1; ++line)
        Canvas.FillRect({cx - 4, cy + 3 * line, cx + 4, cy + 3 * line + 1});
}
