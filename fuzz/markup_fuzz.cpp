// Arbitrary captions through the markup engine and the measuring pass on an in-memory cairo surface.
// The first three bytes choose the alignments, the reading of the rest (UTF-8 or raw UTF-16) and the
// rectangle. Whatever the text, the laid-out size stays inside the rectangle and the surface's font,
// pen style and brush come back unchanged.

#include "platform/Unicode.h"
#include "ui/markup/Markup_Text.h"
#include "ui/surface/TqBitmap_Canvas.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

std::u16string Caption(const uint8_t* data, size_t size, bool utf16)
{
    if (!utf16)
        return Utf8_To_Wide(std::string_view(reinterpret_cast<const char*>(data), size));
    std::u16string text(size / 2, u'\0');
    std::memcpy(text.data(), data, text.size() * 2);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const uint8_t h_align = data[0] % 3, v_align = (data[0] >> 2) % 3;
    const bool utf16 = data[0] & 0x10;
    const TRect rect{4, 4, 4 + data[1] % 200, 4 + data[2] % 100};
    const std::u16string text = Caption(data + 3, size - 3, utf16);

    TBitmap bitmap(208, 108);
    TqBitmap_Canvas canvas(bitmap);
    canvas.Brush.Set_Color(0xE2E2E2);
    const TCanvas_Font font = canvas.Font;
    const TSize drawn = Draw_Markup_Text(canvas, text, rect, h_align, v_align);
    Require(drawn.cx >= 0 && drawn.cx <= std::max(rect.Width(), 0));
    Require(drawn.cy >= 0 && drawn.cy <= std::max(rect.Height(), 0));
    const TSize measured = Measure_Markup_Text(canvas, text, rect.Width());
    Require(measured.cx >= 1 && measured.cy >= 1);
    Require(canvas.Font == font);
    Require(canvas.Brush == (TCanvas_Brush{0xE2E2E2, bsSolid}));
    Require(canvas.Pen.Style == psSolid);
    return 0;
}
