/*
 * Lays out UTF-16 text with Pango while letting callers use UTF-16 unit offsets only. Set_Text
 * converts the text to UTF-8 and keeps Byte_Of_, the byte of every unit. Each query maps unit
 * offsets to bytes through Byte_Of_ before calling Pango, and maps Pango's byte results back
 * through Unit_Of, after Advance has moved over Pango's trailing characters. Boundaries runs the
 * same conversion on its own to turn Pango's logical attributes into per-unit cursor and word
 * flags.
 */
#include "ui/surface/cairo/TqPango_Text_Layout.h"

#include "ui/surface/cairo/TqPango_Text.h"

#include <algorithm>

namespace {

bool Is_High(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool Is_Low(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

struct Utf8_Text {
    std::string Bytes;
    std::vector<int> Byte_Of;  // the byte offset of each unit, and of the end
    std::vector<size_t> Char_Units;  // the unit offset of each character, and of the end
};

// UTF-8 for Pango with the offsets both ways. A lone surrogate or a NUL becomes U+FFFD, as the surfaces
// draw them.
Utf8_Text To_Utf8(std::u16string_view text)
{
    Utf8_Text out;
    out.Bytes.reserve(text.size() + text.size() / 2);
    // One entry per unit plus one for the end, so the end offset text.size() is a valid index.
    out.Byte_Of.resize(text.size() + 1);
    for (size_t i = 0; i < text.size();) {
        char32_t code = text[i];
        size_t units = 1;
        // Only a high unit followed by a low one forms a pair: D83D DE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = 0x1F600.
        if (Is_High(text[i]) && i + 1 < text.size() && Is_Low(text[i + 1])) {
            code = 0x10000 + ((char32_t(text[i]) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            units = 2;
        } else if ((code >= 0xD800 && code <= 0xDFFF) || code == 0) {
            code = 0xFFFD;
        }
        // Char_Units gets the first unit of each character, which Boundaries uses to place Pango's
        // per-character attributes.
        out.Char_Units.push_back(i);
        // Both units of a pair map to the character's first byte, so a position between them
        // resolves to the character's start.
        for (size_t k = 0; k < units; ++k)
            out.Byte_Of[i + k] = int(out.Bytes.size());
        char buffer[6];
        const int length = g_unichar_to_utf8(gunichar(code), buffer);
        out.Bytes.append(buffer, size_t(length));
        i += units;
    }
    out.Byte_Of[text.size()] = int(out.Bytes.size());
    out.Char_Units.push_back(text.size());
    return out;
}

// Pango units are 1/PANGO_SCALE of a pixel; PANGO_PIXELS rounds to the nearest whole pixel.
int Pixels(int units) { return PANGO_PIXELS(units); }

// A Pango rectangle in whole pixels, its corner and its size rounded each on its own.
TRect Pixel_Rect(const PangoRectangle& rect)
{
    // Rounding the size apart from the corner can put the right edge one pixel off: x = 512 and
    // width = 512 give left 1 and right 2, where rounding x + width would give 1.
    const int32_t left = Pixels(rect.x);
    const int32_t top = Pixels(rect.y);
    return {left, top, left + Pixels(rect.width), top + Pixels(rect.height)};
}

}  // namespace

std::unique_ptr<TqText_Layout> TqText_Layout::Create(const Format& format)
{
    return std::make_unique<TqPango_Text_Layout>(format);
}

std::vector<uint8_t> TqText_Layout::Boundaries(std::u16string_view text)
{
    const Utf8_Text utf8 = To_Utf8(text);
    // Char_Units holds one entry per character plus the end, which matches the character count
    // plus one that pango_get_log_attrs fills.
    const size_t chars = utf8.Char_Units.size();
    std::vector<PangoLogAttr> attrs(chars);
    pango_get_log_attrs(utf8.Bytes.data(), int(utf8.Bytes.size()), -1, pango_language_get_default(), attrs.data(),
                        int(chars));
    // Units that start no character, such as the second unit of a pair, keep flag 0.
    std::vector<uint8_t> flags(text.size() + 1, 0);
    for (size_t c = 0; c < chars; ++c) {
        const PangoLogAttr& attr = attrs[c];
        uint8_t flag = 0;
        if (attr.is_cursor_position)
            flag |= Cursor_Position;
        if (attr.is_word_start)
            flag |= Word_Start;
        if (attr.is_word_end)
            flag |= Word_End;
        // The last attribute lands on text.size(), the position after the final character.
        flags[utf8.Char_Units[c]] = flag;
    }
    return flags;
}

TqPango_Text_Layout::TqPango_Text_Layout(const Format& format)
    : Layout_(TqPango_Text::Instance().New_Layout(format.Font, format.Rtl)), Byte_Of_{0}
{
    PangoLayout* layout = Layout_.get();
    // Without a positive wrap width the layout neither wraps nor changes its alignment.
    if (format.Wrap_Width > 0) {
        pango_layout_set_width(layout, format.Wrap_Width * PANGO_SCALE);
        // Breaks between words, and inside a word only when that word alone is wider than the
        // line.
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        // The layout's reading order is not the text's own, so Pango does not mirror the alignment itself.
        pango_layout_set_alignment(layout, format.Align == Alignment::Right ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT);
    }
}

void TqPango_Text_Layout::Set_Text(std::u16string_view text)
{
    Utf8_Text utf8 = To_Utf8(text);
    // Bytes_ and Byte_Of_ must describe the same text Pango holds, since Advance walks Bytes_ and
    // every query indexes Byte_Of_.
    Bytes_ = std::move(utf8.Bytes);
    Byte_Of_ = std::move(utf8.Byte_Of);
    pango_layout_set_text(Layout_.get(), Bytes_.data(), int(Bytes_.size()));
}

TSize TqPango_Text_Layout::Size() const
{
    TSize size;
    pango_layout_get_pixel_size(Layout_.get(), &size.cx, &size.cy);
    return size;
}

size_t TqPango_Text_Layout::Unit_Of(int byte) const
{
    // The first unit whose byte is at or after the given byte: for "a€", Byte_Of_ is {0, 1, 4}, so
    // byte 2, inside the euro sign, gives unit 2, the end.
    const auto found = std::lower_bound(Byte_Of_.begin(), Byte_Of_.end(), byte);
    // Bytes past the end resolve to the end unit.
    return std::min(size_t(found - Byte_Of_.begin()), Byte_Of_.size() - 1);
}

int TqPango_Text_Layout::Advance(int byte, int characters) const
{
    const char* text = Bytes_.data();
    const int bytes = int(Bytes_.size());
    // Stops at the end of the text even when characters remain to be counted.
    for (int k = 0; k < characters && byte < bytes; ++k)
        byte = int(g_utf8_next_char(text + byte) - text);
    return byte;
}

std::vector<TqText_Layout::Line> TqPango_Text_Layout::Lines() const
{
    std::vector<Line> lines;
    std::unique_ptr<PangoLayoutIter, decltype(&pango_layout_iter_free)> iter(pango_layout_get_iter(Layout_.get()),
                                                                             &pango_layout_iter_free);
    // The iterator starts on the first line, so that line is read before the first step.
    do {
        PangoRectangle logical{};
        pango_layout_iter_get_line_extents(iter.get(), nullptr, &logical);
        const PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter.get());
        // The end unit is the one after the line's last byte.
        lines.push_back({Unit_Of(line->start_index), Unit_Of(line->start_index + line->length), Pixel_Rect(logical)});
    } while (pango_layout_iter_next_line(iter.get()));
    return lines;
}

size_t TqPango_Text_Layout::Line_Of(size_t pos) const
{
    int line = 0;
    int x = 0;
    pango_layout_index_to_line_x(Layout_.get(), Byte_Of_[pos], FALSE, &line, &x);
    return size_t(line);
}

TRect TqPango_Text_Layout::Caret(size_t pos) const
{
    PangoRectangle strong{};
    // The strong cursor alone; its width is forced to 0 so the caret comes out as a vertical line
    // at its x.
    pango_layout_get_cursor_pos(Layout_.get(), Byte_Of_[pos], &strong, nullptr);
    strong.width = 0;
    return Pixel_Rect(strong);
}

TqText_Layout::Hit TqPango_Text_Layout::Position_At(int32_t x, int32_t y) const
{
    int byte = 0;
    int trailing = 0;
    // Pixel coordinates are scaled to Pango units; trailing counts the characters between the hit
    // byte and the trailing edge of the grapheme that was hit.
    pango_layout_xy_to_index(Layout_.get(), x * PANGO_SCALE, y * PANGO_SCALE, &byte, &trailing);
    // A hit on the trailing half of a glyph moves past it, so the offset lands after the
    // character.
    return {Unit_Of(Advance(byte, trailing)), trailing > 0};
}

TqText_Layout::Step TqPango_Text_Layout::Move_Visually(size_t pos, bool rightwards) const
{
    int byte = 0;
    int trailing = 0;
    pango_layout_move_cursor_visually(Layout_.get(), TRUE, Byte_Of_[pos], 0, rightwards ? 1 : -1, &byte, &trailing);
    // Pango reports a move before the start as a negative index and a move past the end as
    // G_MAXINT.
    if (byte < 0)
        return {0, Step_End::Before_Start};
    if (byte == G_MAXINT)
        return {Byte_Of_.size() - 1, Step_End::After_End};
    return {Unit_Of(Advance(byte, trailing)), Step_End::Inside};
}

std::vector<TqText_Layout::Span> TqPango_Text_Layout::Selection_Spans(size_t line, size_t from, size_t to) const
{
    PangoLayoutLine* layout_line = pango_layout_get_line_readonly(Layout_.get(), int(line));
    int* ranges = nullptr;
    int count = 0;
    // The ranges come as start and end pairs in Pango units; bidirectional text can give several
    // pairs for one selection on one line.
    pango_layout_line_get_x_ranges(layout_line, Byte_Of_[from], Byte_Of_[to], &ranges, &count);
    std::vector<Span> spans;
    for (int r = 0; r < count; ++r)
        spans.push_back({Pixels(ranges[2 * r]), Pixels(ranges[2 * r + 1])});
    // The array is allocated by Pango and freed here after its values are copied.
    g_free(ranges);
    return spans;
}
