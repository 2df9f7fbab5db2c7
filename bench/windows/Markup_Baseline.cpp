// Uniscribe through the GDI surface's own text layout: each paragraph is shaped and broken into lines
// at the width (ScriptString), and each line is drawn by the canvas (ScriptStringOut), as a plain
// wrapped caption would be painted. The layout knows no hard line breaks, so the paragraphs stand one
// below the other, each a layout of its own.

#include "Markup_Baseline.h"

#include "ui/surface/TqBitmap_Canvas.h"
#include "ui/surface/TqText_Layout.h"

#include <algorithm>
#include <memory>
#include <string_view>

const char* const Markup_Baseline_Name = "BM_Baseline_Uniscribe_Layout";
const char* const Markup_Baseline_Label =
    "one plain Uniscribe layout of the same text at the same width, its lines drawn by GDI";

namespace {

// Lays out one paragraph with its top at top and draws its lines; the paragraph's height.
int32_t Draw_Paragraph(TCanvas& canvas, const TqText_Layout::Format& format, std::u16string_view paragraph,
                       int32_t left, int32_t top)
{
    const std::unique_ptr<TqText_Layout> layout = TqText_Layout::Create(format);
    layout->Set_Text(paragraph);
    for (const TqText_Layout::Line& line : layout->Lines()) {
        const TRect at{left + line.Extent.Left, top + line.Extent.Top, left + line.Extent.Right,
                       top + line.Extent.Bottom};
        canvas.DrawTextW(paragraph.substr(line.Start, line.End - line.Start), at, DT_LEFT | DT_TOP | DT_SINGLELINE);
    }
    return layout->Size().cy;
}

}  // namespace

void Run_Markup_Baseline(benchmark::State& state, TBitmap& page, const std::u16string& text, const TRect& box)
{
    TqBitmap_Canvas canvas(page);
    TqText_Layout::Format format;
    format.Font = canvas.Font;
    format.Wrap_Width = box.Width();
    const std::u16string_view all = text;
    for (auto _ : state) {
        int32_t top = box.Top;
        for (size_t start = 0; start <= all.size();) {
            const size_t end = std::min(all.find(u'\n', start), all.size());
            top += Draw_Paragraph(canvas, format, all.substr(start, end - start), box.Left, top);
            start = end + 1;
        }
    }
}
