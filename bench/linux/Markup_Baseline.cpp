// Pango: one layout of the whole text, word-wrapped, shown on the page through cairo.

#include "Markup_Baseline.h"

#include "platform/Unicode.h"

#include <pango/pangocairo.h>

// The name this baseline is registered under and the key its time is read back by; markup.cpp uses
// it for both, so the two always agree.
const char* const Markup_Baseline_Name = "BM_Baseline_Pango_Layout";
const char* const Markup_Baseline_Label = "one plain Pango layout of the same text at the same width";

void Run_Markup_Baseline(benchmark::State& state, TBitmap& page, const std::u16string& text, const TRect& box)
{
    // Cairo draws straight into the bitmap's own pixel memory with its stride, so the layout lands
    // on the same page the markup engine paints; the surface does not take ownership of those
    // pixels.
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
    // The font description and the UTF-8 text are made once, outside the loop, so the timing holds
    // only the layout and the drawing.
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans 13px");
    const std::string utf8 = Wide_To_Utf8(text);
    for (auto _ : state) {
        // A fresh layout each round, as one paint would make, so shaping and wrapping are paid
        // every time rather than kept from the round before.
        PangoLayout* layout = pango_layout_new(context);
        pango_layout_set_font_description(layout, font);
        // Pango widths are in Pango units, PANGO_SCALE per pixel: the 600-pixel box becomes 600 *
        // 1024 = 614400.
        pango_layout_set_width(layout, box.Width() * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
        pango_layout_set_text(layout, utf8.data(), int(utf8.size()));
        cairo_move_to(cairo, box.Left, box.Top);
        pango_cairo_show_layout(cairo, layout);
        g_object_unref(layout);
    }
    pango_font_description_free(font);
    g_object_unref(context);
    cairo_destroy(cairo);
    cairo_surface_destroy(surface);
}
