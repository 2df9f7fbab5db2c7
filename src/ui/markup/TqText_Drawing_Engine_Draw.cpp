// Drawing the laid-out lines: rules, alignment, visual order of mixed directions, and each item in
// its box (background, text on the line's bottom, picture, symbol).

#include "ui/markup/TqText_Drawing_Engine.h"

#include <algorithm>

namespace {

// Keeps drawing inside the target rectangle, also when a drawing step fails.
class Clip_Scope {
public:
    // The clip is pushed here and popped in the destructor, so a drawing step that throws to
    // Execute still leaves the surface unclipped. Copying is deleted, so each push has exactly one
    // pop.
    Clip_Scope(TCanvas& canvas, const TRect& rect) : Canvas_(canvas) { canvas.Push_Clip(rect); }
    ~Clip_Scope() { Canvas_.Pop_Clip(); }
    Clip_Scope(const Clip_Scope&) = delete;
    Clip_Scope& operator=(const Clip_Scope&) = delete;

private:
    TCanvas& Canvas_;
};

}  // namespace

void TqText_Drawing_Engine::Draw_Lines(uint8_t HAlign)
{
    // A negative <Down=n> could otherwise reach above the rectangle.
    const Clip_Scope clip(*Canvas, TrgRect);
    size_t first = 0;
    // The loop runs to Words.size() inclusive, so the last line is drawn when i reaches the end.
    for (size_t i = 1; i <= Words.size(); ++i) {
        if (i == Words.size() || Words[i].BreakLineBefore) {
            Draw_Line_Of_Items(first, i - 1, HAlign);
            first = i;
        }
    }
}

void TqText_Drawing_Engine::Draw_Line_Of_Items(size_t first, size_t last, uint8_t HAlign)
{
    if (Words[first].HR) {
        Canvas->Pen.Color = Words[first].FontColor;
        Canvas->Pen.Width = 1;
        // The rule is drawn 3 pixels below the line top, and the top then moves 5 pixels, matching
        // the 5 pixels Layout adds for a rule.
        Canvas->MoveTo(TrgRect.Left, TrgRect.Top + 3);
        Canvas->LineTo(TrgRect.Right, TrgRect.Top + 3);
        TrgRect.Top += 5;
    }
    int32_t width = 0, height = 0, max_down = Words[first].DownPixels;
    for (size_t i = first; i <= last; ++i) {
        width += Words[i].PixSize.cx;
        height = std::max(height, Words[i].PixSize.cy + Words[i].DownPixels);
        max_down = std::max(max_down, Words[i].DownPixels);
    }
    const int32_t room = TrgRect.Width() - width;
    int32_t x = 0;
    // Example: Left 0, Right 200, a 120-pixel line and centre alignment give room 80.
    // Left-to-right, x starts at 200-120-40 = 40. Right-to-left, x starts at 0+120+40 = 160 and
    // moves left down to 40.
    if (!RtL_Drawing_)
        x = HAlign == 0 ? TrgRect.Left : (HAlign == 1 ? TrgRect.Right - width - room / 2 : TrgRect.Right - width);
    else
        x = HAlign == 0 ? TrgRect.Left + width : (HAlign == 1 ? TrgRect.Left + width + room / 2 : TrgRect.Right);
    const int32_t top = TrgRect.Top;
    // Moving the rectangle's top is how each later line gets its position.
    TrgRect.Top += height;

    // Items that agree with the paragraph's direction are drawn in their order; a run that disagrees is
    // drawn backwards when it ends. X moves leftwards in a right-to-left paragraph.
    auto draw = [&](size_t i) {
        const int32_t cx = Words[i].PixSize.cx;
        Draw_Item(Words[i], RtL_Drawing_ ? x - cx : x, top, height, max_down);
        x += RtL_Drawing_ ? -cx : cx;
    };
    // run holds the first index of a pending disagreeing run, and last + 1 means no run is
    // pending.
    size_t run = last + 1;
    for (size_t i = first; i <= last; ++i) {
        const bool agrees = (Words[i].Dir == qe_Dir_RtL) == RtL_Drawing_;
        if (!agrees) {
            run = std::min(run, i);
            continue;
        }
        for (size_t j = i; run <= last && j-- > run;)
            draw(j);
        run = last + 1;
        draw(i);
    }
    // A run that lasts to the end of the line is drawn backwards here.
    for (size_t j = last + 1; run <= last && j-- > run;)
        draw(j);
}

void TqText_Drawing_Engine::Draw_Item(const TqSingleWord& item, int32_t left, int32_t top, int32_t height,
                                      int32_t max_down)
{
    Apply_Item_Font(item);
    // The box spans the whole line height, so a background colour fills the full line and not just
    // the glyphs.
    const TRect box{left, top, left + item.PixSize.cx, top + height};
    if (Canvas->Brush.Style != bsClear)
        Canvas->FillRect(box);
    if (item.Graphic == qe_Graphic_Symbol)
        return Draw_Symbol(item, left, top, height, max_down);
    if (item.Bmp)
        return Canvas->Draw(left, top + item.DownPixels, *item.Bmp);
    if (item.Text.empty())
        return;
    // A neutral item resolved as right-to-left, such as punctuation in a Hebrew run, is drawn with
    // right-to-left reading too.
    const bool rtl_reading = item.DirByChar == qe_Dir_RtL || (item.Dir == qe_Dir_RtL && item.DirByChar == qe_Dir_Neutral);
    Canvas->DrawTextW(item.Text, box, DT_SINGLELINE | DT_BOTTOM | DT_NOPREFIX | (rtl_reading ? DT_RTLREADING : 0));
}

void TqText_Drawing_Engine::Draw_Symbol(const TqSingleWord& item, int32_t left, int32_t top, int32_t height,
                                        int32_t max_down)
{
    Canvas->Pen.Color = item.FontColor;
    Canvas->Brush.Set_Color(item.FontColor);
    const int32_t line = Canvas->GetTextExtentPoint32W(u"jY").cy + 1;
    const int32_t side = item.PixSize.cy;
    const int32_t x = left;
    const int32_t y = top + height - max_down + item.DownPixels - line + (line - side) / 2;
    if (item.Text == u"BULLET")
        return Canvas->Ellipse(x, y, x + side, y + side);
    if (item.Text == u"SQUARE")
        return Canvas->Rectangle(x, y, x + side, y + side);
    const TPoint right[] = {{x, y}, {x + side, y + side / 2}, {x, y + side}};
    const TPoint left_pointing[] = {{x + side, y}, {x, y + side / 2}, {x + side, y + side}};
    // An arrow points left when its item resolved as right-to-left.
    Canvas->Polygon(item.Dir == qe_Dir_RtL ? left_pointing : right);
}
