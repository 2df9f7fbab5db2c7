// Measuring the items, breaking them into lines inside the target rectangle, and the vertical fit.

#include "ui/markup/TqText_Drawing_Engine.h"

#include <algorithm>
#include <cmath>

namespace {

// A symbol's side in tenths of the line height "jY" + 1.
int32_t Symbol_Tenths(const std::u16string& name)
{
    if (name == u"ARROW")
        return 6;
    return name == u"BULLET" ? 5 : 4;
}

void Suppress(TqSingleWord& item)
{
    item.SpacesNode = false;
    item.Text.clear();
    item.PixSize = {};
}

}  // namespace

void TqText_Drawing_Engine::Apply_Item_Font(const TqSingleWord& item)
{
    Canvas->Font.Color = item.FontColor;
    if (item.BackgroundColor == No_Background)
        Canvas->Brush.Style = bsClear;
    else
        Canvas->Brush.Set_Color(item.BackgroundColor);
    Canvas->Font.Style = item.FontStyle;
    Canvas->Font.Size = item.FontSize;
}

void TqText_Drawing_Engine::Measure_Item(TqSingleWord& item)
{
    if (item.Graphic == qe_Graphic_Symbol) {
        const int32_t line = Canvas->GetTextExtentPoint32W(u"jY").cy + 1;
        const int32_t side = line * Symbol_Tenths(item.Text) / 10;
        item.PixSize = {side, side};
    } else if (item.Graphic == qe_Graphic_Text && item.Text.empty() && item.BreakLineBefore) {
        item.PixSize = {0, Canvas->GetTextExtentPoint32W(u" ").cy + 1};
    } else if (item.Graphic == qe_Graphic_Text) {
        item.PixSize = Canvas->GetTextExtentPoint32W(item.Text);
        // Room for the slant of italic glyphs, rounded half to even.
        if (!item.SpacesNode && (item.FontStyle & fsItalic))
            item.PixSize.cx = int32_t(std::nearbyint(item.PixSize.cx * 1.04));
    }
}

// Items are compacted as they are laid out: Words[0, kept) are the items placed so far, Words[next]
// the item being placed; an item that is dropped is simply not kept, so removal costs nothing and
// its picture goes with it.
void TqText_Drawing_Engine::Layout(TSize& result)
{
    const int32_t width = TrgRect.Width();
    int32_t x = TrgRect.Left, y = 0, line_height = 0;
    size_t kept = 0;
    for (size_t next = 0; next < Words.size(); ++next) {
        Apply_Item_Font(Words[next]);
        Measure_Item(Words[next]);
        if (Words[next].PixSize.cx > width) {
            if (Words[next].Graphic != qe_Graphic_Text)
                continue;
            Words[next].PixSize.cx = std::max(width - 1, 0);
        }
        if (kept != next)
            Words[kept] = std::move(Words[next]);
        TqSingleWord& item = Words[kept];
        const bool wraps = !item.BreakLineBefore && x + item.PixSize.cx > TrgRect.Right;
        if (item.BreakLineBefore || wraps) {
            Suppress_Spaces_Around(kept, next);
            item.BreakLineBefore = true;
            x = TrgRect.Left + item.PixSize.cx;
            y += line_height;
            line_height = 0;
            if (item.HR)
                y += 5;
        } else {
            x += item.PixSize.cx;
        }
        // An item needs its own height of room even when <Down=n> raises it, so that nothing is kept
        // below the rectangle.
        if (item.PixSize.cy + std::max(item.DownPixels, 0) > TrgRect.Height() - y)
            break;
        ++kept;
        result.cx = std::max(result.cx, x - TrgRect.Left);
        line_height = std::max(line_height, item.PixSize.cy + item.DownPixels);
        // The height reached by the lines that fitted: the gap of a rule whose line did not fit is left out.
        result.cy = y + line_height;
    }
    Words.resize(kept);
}

// The spaces before a line break and those it starts with take no room. at is the item's place among
// the kept items, next its place before compaction, from where the items still to be placed follow.
void TqText_Drawing_Engine::Suppress_Spaces_Around(size_t at, size_t next)
{
    for (size_t back = at; back > 0 && Words[back - 1].SpacesNode; --back)
        Suppress(Words[back - 1]);
    if (!Words[at].SpacesNode)
        return;
    Suppress(Words[at]);
    for (size_t ahead = next + 1; ahead < Words.size() && Words[ahead].SpacesNode; ++ahead)
        Suppress(Words[ahead]);
}

void TqText_Drawing_Engine::Align_Vertically(uint8_t VAlign, int32_t height)
{
    if (height >= TrgRect.Height())
        return;
    if (VAlign == 1)
        TrgRect.Top += (TrgRect.Height() - height) / 2;
    else if (VAlign == 2)
        TrgRect.Top = TrgRect.Bottom - height - 1;
}
