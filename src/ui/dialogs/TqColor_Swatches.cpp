/*
 * Draws and drives the palette. Swatch computes each of the 48 colours from its index, Swatch_Rect
 * and Swatch_At map indices to cells and back, and Current finds the chosen colour's index by
 * comparing it with every swatch. A click or an arrow key goes through Choose, which sets the
 * colour, repaints and fires OnChange; Set_Colour alone repaints without firing OnChange. Painting
 * marks the current swatch in black and fills the bar below with the chosen colour.
 */
#include "ui/dialogs/TqColor_Swatches.h"

#include <algorithm>

namespace {

constexpr TColor Face = 0xF2F2F2;
constexpr TColor Frame = 0x808080;

// The hues as 0xRRGGBB, so that the table reads as colours usually are written.
constexpr uint32_t Hues[TqColor_Swatches::Columns] = {0xE02020, 0xF08000, 0xF0D000, 0x20A020,
                                                      0x00A0B0, 0x2060E0, 0x7030C0, 0xC02090};
// Each row's mix: towards white (positive, in per cent) or towards black (negative).
constexpr int Row_Mix[TqColor_Swatches::Rows - 1] = {60, 30, 0, -35, -65};

uint8_t Mixed(uint32_t channel, int mix)
{
    // A positive mix moves the channel that many per cent of the way to 255, and a negative one
    // scales it to 100 + mix per cent: 32 at 60 gives 32 + 223 * 60 / 100 = 165, and at -65 gives
    // 32 * 35 / 100 = 11.
    return uint8_t(mix >= 0 ? channel + (255 - channel) * uint32_t(mix) / 100 : channel * uint32_t(100 + mix) / 100);
}

}  // namespace

TqColor_Swatches::TqColor_Swatches(TComponent* owner) : TORV_Control(owner)
{
    // Example: 4 + 8 * 34 = 276 wide, and 4 + 6 * 34 + 28 + 4 = 240 high for the rows, the bar and
    // its gap.
    SetBounds(0, 0, Pad + Columns * (Cell + Pad), Pad + Rows * (Cell + Pad) + Bar_Height + Pad);
    Set_Color(Face);
    TabStop = true;
}

TColor TqColor_Swatches::Swatch(int32_t Index)
{
    // An index out of range is clamped to the first or the last swatch.
    const int32_t column = std::clamp(Index, 0, Count - 1) % Columns, row = std::clamp(Index, 0, Count - 1) / Columns;
    if (row == Rows - 1) {
        // The last row runs from black to white: column 3 gives 255 * 3 / 7 = 109 in each channel.
        const uint32_t grey = uint32_t(255 * column / (Columns - 1));
        return grey | grey << 8 | grey << 16;
    }
    const uint32_t rgb = Hues[column];
    const int mix = Row_Mix[row];
    // The channels are read from the 0xRRGGBB table and stored with red in the low byte, as TColor
    // holds them.
    return Mixed(rgb >> 16 & 0xFF, mix) | uint32_t(Mixed(rgb >> 8 & 0xFF, mix)) << 8 |
           uint32_t(Mixed(rgb & 0xFF, mix)) << 16;
}

void TqColor_Swatches::Set_Colour(TColor Colour)
{
    // Only the low 24 bits are kept, so Current compares values of the same form.
    Colour_ = Colour & 0xFFFFFF;
    Repaint(true);
}

int32_t TqColor_Swatches::Current() const
{
    // A colour no swatch has, such as one typed into the edit, gives -1, and then no swatch is
    // marked.
    for (int32_t i = 0; i < Count; ++i)
        if (Swatch(i) == Colour_)
            return i;
    return -1;
}

TRect TqColor_Swatches::Swatch_Rect(int32_t Index) const
{
    const int32_t x = Pad + Index % Columns * (Cell + Pad), y = Pad + Index / Columns * (Cell + Pad);
    return {x, y, x + Cell, y + Cell};
}

int32_t TqColor_Swatches::Swatch_At(int32_t X, int32_t Y) const
{
    for (int32_t i = 0; i < Count; ++i) {
        const TRect box = Swatch_Rect(i);
        if (X >= box.Left && X < box.Right && Y >= box.Top && Y < box.Bottom)
            return i;
    }
    return -1;
}

void TqColor_Swatches::Choose(int32_t Index)
{
    Set_Colour(Swatch(Index));
    if (OnChange)
        OnChange(this);
}

void TqColor_Swatches::Draw_Content(TCanvas& Canvas)
{
    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Set_Color(Color());
    Canvas.FillRect(ClientRect());
    const int32_t current = Current();
    for (int32_t i = 0; i < Count; ++i) {
        const TRect box = Swatch_Rect(i);
        // The current swatch gets a 2-pixel black outline and the others a 1-pixel grey one.
        Canvas.Pen = TCanvas_Pen{i == current ? TColor(0) : Frame, i == current ? 2 : 1, psSolid};
        Canvas.Brush.Set_Color(Swatch(i));
        Canvas.Rectangle(box.Left, box.Top, box.Right, box.Bottom);
    }
    const int32_t bar_top = Pad + Rows * (Cell + Pad);
    Canvas.Pen = TCanvas_Pen{Frame, 1, psSolid};
    Canvas.Brush.Set_Color(Colour_);
    Canvas.Rectangle(Pad, bar_top, Width() - Pad, bar_top + Bar_Height);
}

void TqColor_Swatches::Content_MouseDown(TMouseButton, TShiftState, int32_t X, int32_t Y)
{
    // Taking the focus on a click lets the arrow keys work afterwards.
    SetFocus();
    if (const int32_t index = Swatch_At(X, Y); index >= 0)
        Choose(index);
}

void TqColor_Swatches::Do_KeyDown(uint16_t& Key, TShiftState Shift)
{
    if (Key_Preview)
        Key_Preview(Key, Shift);
    // Up and down move a whole row, 8 swatches.
    const int32_t step = Key == VK_LEFT    ? -1
                         : Key == VK_RIGHT ? 1
                         : Key == VK_UP    ? -Columns
                         : Key == VK_DOWN  ? Columns
                                           : 0;
    if (step == 0)
        return;
    Key = 0;
    const int32_t current = Current();
    // With no current swatch, any arrow picks swatch 0; otherwise moves stop at the ends. Left
    // from index 8 gives 7, the end of the row above, and Right on 47 stays there.
    Choose(current < 0 ? 0 : std::clamp(current + step, 0, Count - 1));
}
