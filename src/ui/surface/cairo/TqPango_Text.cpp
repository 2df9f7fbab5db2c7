/*
 * Measures and draws single-line text with Pango for the cairo surfaces, through one shared
 * instance. A font map, which pinned font files can replace, yields contexts made on first use for
 * each smoothing and reading order, and font descriptions are cached by family, size and bold or
 * italic. Text is cut into pieces of Piece_Length, and each piece is shaped once into a layout
 * held in a bounded cache whose oldest entry goes first. Extent sums the widths of the pieces;
 * Draw aligns the whole text, clips it to the rectangle and shows the pieces one after another.
 */
#include "ui/surface/cairo/TqPango_Text.h"

#include "platform/Unicode.h"
#include "ui/surface/Text_Limits.h"
#include "ui/surface/cairo/Cairo_Color.h"

#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <fontconfig/fontconfig.h>

namespace {

// Bounds of what is kept; a full cache starts again.
constexpr size_t Max_Cached_Lines = 4096;
// Unlike the shaped lines, a full description map is emptied at once.
constexpr size_t Max_Descriptions = 512;

// The values index the first dimension of Contexts_, so their order must stay none, grey,
// sub-pixel.
enum Smoothing { No_Smoothing, Grey_Smoothing, Sub_Pixel_Smoothing };

Smoothing Smoothing_Of(uint8_t quality)
{
    if (quality == qe_Non_Antialiased_Quality)
        return No_Smoothing;
    // ClearType and its natural variant (6).
    if (quality == qe_ClearType_Quality || quality == 6)
        return Sub_Pixel_Smoothing;
    return Grey_Smoothing;
}

// Hinted metrics give whole-pixel advances, so measurements do not drift with the position of the text.
cairo_font_options_t* Font_Options(Smoothing smoothing)
{
    // The caller destroys the returned options. Unsmoothed glyphs get full hinting and smoothed
    // ones get slight hinting.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    switch (smoothing) {
    case No_Smoothing:
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
        break;
    case Grey_Smoothing:
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
        break;
    case Sub_Pixel_Smoothing:
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_SUBPIXEL);
        cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_RGB);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
        break;
    }
    return options;
}

PangoAttrList* Line_Attributes(TFontStyles style)
{
    // Underline and strike-out are attributes of the text, not of the font description; the caller
    // releases the returned list.
    PangoAttrList* attributes = pango_attr_list_new();
    if (style & fsUnderline)
        pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (style & fsStrikeOut)
        pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
    return attributes;
}

}  // namespace

size_t TqPango_Text::Key_Hash::operator()(const Key& key) const
{
    // Colour is left out of the hash, and Shaped_Line zeroes it in every key, so equality ignores
    // it too; size, style and direction are packed into one term.
    size_t hash = std::hash<std::u16string>()(key.Text);
    hash = hash * 31 + std::hash<std::u16string>()(key.Font.Name);
    hash = hash * 31 + size_t(key.Font.Size) * 64 + size_t(key.Font.Style) * 2 + (key.Rtl ? 1 : 0);
    return hash * 31 + key.Font.Quality;
}

size_t TqPango_Text::Description_Hash::operator()(const Description_Key& key) const
{
    return std::hash<std::u16string>()(key.Name) * 31 + size_t(key.Size) * 16 + key.Style;
}

TqPango_Text& TqPango_Text::Instance()
{
    static TqPango_Text text;
    return text;
}

TqPango_Text::TqPango_Text() { Use_Font_Map(pango_cairo_font_map_new()); }

// The shaped lines and contexts were made from the old map, so they all go before the map is
// replaced; descriptions name fonts without a map and stay.
void TqPango_Text::Use_Font_Map(PangoFontMap* map)
{
    Line_Order_.clear();
    Lines_.clear();
    for (auto& pair : Contexts_)
        for (auto& context : pair)
            context.reset();
    Font_Map_.reset(map);
}

bool TqPango_Text::Pin_Fonts(const std::vector<std::string>& files)
{
    if (files.empty()) {
        Use_Font_Map(pango_cairo_font_map_new());
        return true;
    }
    FcConfig* config = FcConfigCreate();
    for (const std::string& file : files) {
        // When a file cannot be added, the whole new configuration is dropped and the current map
        // is kept.
        if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.c_str()))) {
            FcConfigDestroy(config);
            return false;
        }
    }
    // The cast to a fontconfig map needs the FreeType kind of map, which then takes the pinned
    // configuration.
    PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
    FcConfigDestroy(config);
    Use_Font_Map(map);
    return true;
}

PangoContext* TqPango_Text::Context(uint8_t quality, bool rtl)
{
    const Smoothing smoothing = Smoothing_Of(quality);
    // Each context is made on first use and reused afterwards, with the resolution
    // Pixels_Per_Inch, the font options of its smoothing and the base direction of its reading
    // order.
    auto& context = Contexts_[smoothing][rtl ? 1 : 0];
    if (!context) {
        context.reset(pango_font_map_create_context(Font_Map_.get()));
        pango_cairo_context_set_resolution(context.get(), Pixels_Per_Inch);
        cairo_font_options_t* options = Font_Options(smoothing);
        pango_cairo_context_set_font_options(context.get(), options);
        cairo_font_options_destroy(options);
        pango_context_set_base_dir(context.get(), rtl ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR);
    }
    return context.get();
}

const PangoFontDescription* TqPango_Text::Description(const TCanvas_Font& font)
{
    // Only bold and italic change the font; underline and strike-out come from Line_Attributes, so
    // fonts that differ only in those share one description.
    Description_Key key{font.Name, font.Size, TFontStyles(font.Style & (fsBold | fsItalic))};
    auto found = Descriptions_.find(key);
    if (found != Descriptions_.end())
        return found->second.get();
    if (Descriptions_.size() >= Max_Descriptions)
        Descriptions_.clear();
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, Wide_To_Utf8(font.Name).c_str());
    // The absolute size is given in Pango units, PANGO_SCALE of them per pixel.
    pango_font_description_set_absolute_size(description, Pixel_Size(font.Size) * double(PANGO_SCALE));
    pango_font_description_set_weight(description, font.Style & fsBold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description, font.Style & fsItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    Descriptions_.emplace(std::move(key), description);
    return description;
}

PangoLayout* TqPango_Text::New_Layout(const TCanvas_Font& font, bool rtl)
{
    PangoLayout* layout = pango_layout_new(Context(font.Quality, rtl));
    // The reading order is the surface's choice (the context's base direction), not the text's.
    pango_layout_set_auto_dir(layout, FALSE);
    // Single-paragraph mode stops line breaks in the text from starting new lines, so every layout
    // stays one line.
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_font_description(layout, Description(font));
    PangoAttrList* attributes = Line_Attributes(font.Style);
    // The layout keeps its own reference to the attributes, so the local one is released.
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
    return layout;
}

TqPango_Text::Shaped TqPango_Text::Shape(const TCanvas_Font& font, std::u16string_view text, bool rtl)
{
    Layout_Ptr layout(New_Layout(font, rtl));
    // Pango ends text at a NUL; it is shown as the replacement character instead, like other bad units.
    std::u16string units(text);
    std::replace(units.begin(), units.end(), u'\0', u'\uFFFD');
    const std::string utf8 = Wide_To_Utf8(units);
    pango_layout_set_text(layout.get(), utf8.data(), int(utf8.size()));
    PangoRectangle logical{};
    pango_layout_get_pixel_extents(layout.get(), nullptr, &logical);
    return {std::move(layout), {logical.width, logical.height}};
}

TqPango_Text::Shaped TqPango_Text::Shaped_Line(const TCanvas_Font& font, std::u16string_view text, bool rtl)
{
    Key key{font, rtl, std::u16string(text)};
    key.Font.Color = 0;  // colour is the cairo source's, not the shape's
    auto found = Lines_.find(key);
    if (found == Lines_.end()) {
        // The oldest line goes, one at a time: freeing the whole cache at once would stall the one
        // paint that filled it (a grid scrolling through new rows fills it every few screens).
        if (Lines_.size() >= Max_Cached_Lines && !Line_Order_.empty()) {
            // The front key is looked up before it is popped, because it points into the map's
            // node; a line that is found again keeps its place, so the oldest line shaped goes
            // first, not the least used one.
            Lines_.erase(Lines_.find(*Line_Order_.front()));
            Line_Order_.pop_front();
        }
        found = Lines_.emplace(std::move(key), Shape(font, text, rtl)).first;
        Line_Order_.push_back(&found->first);
    }
    const Shaped& line = found->second;
    // The caller's own reference keeps the layout alive when a later call evicts its line, as
    // happens in Draw while further pieces are shaped.
    return {Layout_Ptr(PANGO_LAYOUT(g_object_ref(line.Layout.get()))), line.Size};
}

TSize TqPango_Text::Extent(const TCanvas_Font& font, std::u16string_view text)
{
    int64_t width = 0;
    int32_t height = 0;
    // Pieces are measured left to right and their widths are summed in 64 bits before the cap at
    // Max_Extent; the height is that of the tallest piece. Pieces of 300 by 16 and 200 by 17 give
    // (500, 17), and empty text gives (0, 0).
    for (std::u16string_view rest = text; !rest.empty(); rest.remove_prefix(Piece_Length(rest))) {
        const TSize piece = Shaped_Line(font, rest.substr(0, Piece_Length(rest)), false).Size;
        width += piece.cx;
        height = std::max(height, piece.cy);
    }
    return {int32_t(std::min(width, Max_Extent)), height};
}

void TqPango_Text::Draw(cairo_t* cairo, const TCanvas_Font& font, std::u16string_view text, const TRect& rect,
                        uint32_t flags)
{
    if (rect.Empty() || text.empty())
        return;
    const bool rtl = (flags & DT_RTLREADING) != 0;
    const TSize size = Extent(font, text);
    const int x = Aligned(rect.Left, rect.Width(), size.cx, flags, DT_RIGHT, DT_CENTER);
    const int y = Aligned(rect.Top, rect.Height(), size.cy, flags, DT_BOTTOM, DT_VCENTER);
    cairo_save(cairo);
    cairo_rectangle(cairo, rect.Left, rect.Top, rect.Width(), rect.Height());
    cairo_clip(cairo);
    Set_Source_Color(cairo, font.Color);
    // The pieces follow each other in reading order, leftwards in right-to-left reading; only those
    // that reach into the rectangle are drawn.
    int64_t edge = rtl ? int64_t(x) + size.cx : x;
    // Left to right, in a rect from 0 to 100 with x = 0 and pieces 80 wide, the first piece is
    // shown at 0 and the second at 80, then an edge of 160 ends the loop. Right to left, a total
    // width of 160 starts the edge at 160, the pieces stand at 80 and 0, and an edge of 0 ends the
    // loop.
    for (std::u16string_view rest = text; !rest.empty(); rest.remove_prefix(Piece_Length(rest))) {
        const Shaped piece = Shaped_Line(font, rest.substr(0, Piece_Length(rest)), rtl);
        const int64_t left = rtl ? edge - piece.Size.cx : edge;
        if (left < rect.Right && left + piece.Size.cx > rect.Left) {
            cairo_move_to(cairo, double(left), y);
            // pango_cairo_show_layout puts the layout's top-left corner at the current point.
            pango_cairo_show_layout(cairo, piece.Layout.get());
        }
        edge = rtl ? left : left + piece.Size.cx;
        if (rtl ? edge <= rect.Left : edge >= rect.Right)
            break;
    }
    // The text leaves a current point behind, which the next shape's path must not start from.
    cairo_new_path(cairo);
    cairo_restore(cairo);
}
