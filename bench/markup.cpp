// Every paint parses and lays out its caption again, so the markup engine is measured beside what a
// plain paint would cost: the longest caption of the application (the support page's help text) drawn
// into a 600-pixel-wide rectangle, next to one Pango layout of the same plain text at the same width on
// the same bitmap (target: at most 2x); and a one-word button caption (target: under 20 microseconds).

#include "platform/Text.h"
#include "platform/Unicode.h"
#include "ui/markup/Markup_Text.h"
#include "ui/surface/TqBitmap_Canvas.h"

#include "Bench_Report.h"
#include "support/Support_Help_Text.h"

#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <string>

namespace {

constexpr TRect Help_Box{20, 10, 620, 390};

// The help text without its tags, its line breaks as Pango reads them.
std::string Plain_Help_Text()
{
    std::string plain = Wide_To_Utf8(Strip_Markup_Tags(Support_Help_Text));
    std::erase(plain, '\r');
    return plain;
}

TBitmap& Page()
{
    static TBitmap bitmap(640, 400, 0xFFE2E2E2);
    return bitmap;
}

void BM_Draw_Markup_Help_Text(benchmark::State& state)
{
    TqBitmap_Canvas canvas(Page());
    for (auto _ : state)
        benchmark::DoNotOptimize(Draw_Markup_Text(canvas, Support_Help_Text, Help_Box, 0, 0));
}
BENCHMARK(BM_Draw_Markup_Help_Text)->Unit(benchmark::kMicrosecond);

void BM_Baseline_Pango_Layout(benchmark::State& state)
{
    TBitmap& page = Page();
    cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(page.Pixels()),
                                                                   CAIRO_FORMAT_ARGB32, page.Width(), page.Height(),
                                                                   page.Stride());
    cairo_t* cairo = cairo_create(surface);
    PangoContext* context = pango_cairo_create_context(cairo);
    // The glyph smoothing the surface uses for its default (ClearType) quality.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_SUBPIXEL);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans 13px");
    const std::string text = Plain_Help_Text();
    for (auto _ : state) {
        PangoLayout* layout = pango_layout_new(context);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_width(layout, Help_Box.Width() * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
        pango_layout_set_text(layout, text.data(), int(text.size()));
        cairo_move_to(cairo, Help_Box.Left, Help_Box.Top);
        pango_cairo_show_layout(cairo, layout);
        g_object_unref(layout);
    }
    pango_font_description_free(font);
    g_object_unref(context);
    cairo_destroy(cairo);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_Baseline_Pango_Layout)->Unit(benchmark::kMicrosecond);

void BM_Draw_Markup_Button_Caption(benchmark::State& state)
{
    TqBitmap_Canvas canvas(Page());
    for (auto _ : state)
        benchmark::DoNotOptimize(Draw_Markup_Text(canvas, u"Connect", {20, 10, 140, 40}, 1, 1));
}
BENCHMARK(BM_Draw_Markup_Button_Caption)->Unit(benchmark::kMicrosecond);

void Print_Figures(const Bench_Reporter& reporter)
{
    Print_Comparison("the support page's help text as markup, 600 px wide",
                     reporter.Real_Seconds("BM_Draw_Markup_Help_Text") * 1e6,
                     "one plain Pango layout of the same text at the same width",
                     reporter.Real_Seconds("BM_Baseline_Pango_Layout") * 1e6, "us", "target at most 2");
    std::printf("figure:   one-word button caption: %.3g us (target under 20 us)\n",
                reporter.Real_Seconds("BM_Draw_Markup_Button_Caption") * 1e6);
}

}  // namespace

int main(int argc, char** argv)
{
    return Run_Benchmarks(argc, argv, Print_Figures);
}
