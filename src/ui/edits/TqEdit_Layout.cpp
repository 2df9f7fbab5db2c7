#include "ui/edits/TqEdit_Layout.h"

#include "ui/surface/TqPango_Text.h"

#include <pango/pangocairo.h>

#include <algorithm>

namespace {

constexpr uint8_t Cursor_Flag = 1;
constexpr uint8_t Word_Start_Flag = 2;
constexpr uint8_t Word_End_Flag = 4;

bool Is_High(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool Is_Low(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
bool Is_Break(char16_t unit) { return unit == u'\r' || unit == u'\n'; }

// The length of the line break at the start of text (0 when there is none).
size_t Break_Length(std::u16string_view text)
{
    if (text.empty() || !Is_Break(text[0]))
        return 0;
    return text[0] == u'\r' && text.size() > 1 && text[1] == u'\n' ? 2 : 1;
}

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
    out.Byte_Of.resize(text.size() + 1);
    for (size_t i = 0; i < text.size();) {
        char32_t code = text[i];
        size_t units = 1;
        if (Is_High(text[i]) && i + 1 < text.size() && Is_Low(text[i + 1])) {
            code = 0x10000 + ((char32_t(text[i]) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            units = 2;
        } else if ((code >= 0xD800 && code <= 0xDFFF) || code == 0) {
            code = 0xFFFD;
        }
        out.Char_Units.push_back(i);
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

// Cursor and word flags of every unit offset of text (and of its end).
std::vector<uint8_t> Boundary_Flags(std::u16string_view text, const Utf8_Text& utf8)
{
    const size_t chars = utf8.Char_Units.size();
    std::vector<PangoLogAttr> attrs(chars);
    pango_get_log_attrs(utf8.Bytes.data(), int(utf8.Bytes.size()), -1, pango_language_get_default(), attrs.data(),
                        int(chars));
    std::vector<uint8_t> flags(text.size() + 1, 0);
    for (size_t c = 0; c < chars; ++c) {
        const PangoLogAttr& attr = attrs[c];
        uint8_t flag = 0;
        if (attr.is_cursor_position)
            flag |= Cursor_Flag;
        if (attr.is_word_start)
            flag |= Word_Start_Flag;
        if (attr.is_word_end)
            flag |= Word_End_Flag;
        flags[utf8.Char_Units[c]] = flag;
    }
    flags[0] |= Cursor_Flag;
    flags[text.size()] |= Cursor_Flag;
    return flags;
}

struct Unref {
    void operator()(void* object) const { g_object_unref(object); }
};

int Pixels(int units) { return PANGO_PIXELS(units); }

}  // namespace

struct TqEdit_Layout::Paragraph {
    size_t Start = 0;
    size_t Length = 0;
    size_t Break = 0;
    std::unique_ptr<PangoLayout, Unref> Layout;
    std::u16string Shown;
    std::vector<int> Byte_Of;
    std::vector<uint8_t> Flags;
    int32_t Top = 0;
    int32_t Height = 0;
    int32_t Width = 0;
};

TqEdit_Layout::TqEdit_Layout() { Set_Text(u""); }
TqEdit_Layout::~TqEdit_Layout() = default;

void TqEdit_Layout::Configure(const Settings& settings, std::u16string_view text)
{
    if (settings == Settings_ && Line_Height_ > 0)
        return;
    Settings_ = settings;
    std::unique_ptr<PangoLayout, Unref> probe(TqPango_Text::Instance().New_Layout(Settings_.Font, Settings_.Rtl));
    pango_layout_set_text(probe.get(), "Yj", 2);
    int width = 0;
    pango_layout_get_pixel_size(probe.get(), &width, &Line_Height_);
    Set_Text(text);
}

void TqEdit_Layout::Set_Text(std::u16string_view text)
{
    Paragraphs_.clear();
    Length_ = text.size();
    Rebuild(text, 0, 0, text.size(), true);
}

TqEdit_Layout::Change TqEdit_Layout::Replace(std::u16string_view text, size_t start, size_t removed,
                                             size_t inserted)
{
    if (Paragraphs_.empty() || start + removed > Length_) {
        Set_Text(text);
        return {0, Height_, true};
    }
    size_t first = Paragraph_Of(start);
    size_t last = Paragraph_Of(start + removed);
    const size_t new_start = Paragraphs_[first].Start;
    const Paragraph& tail = Paragraphs_[last];
    size_t new_end = tail.Start + tail.Length + tail.Break + inserted - removed;
    // A CR and an LF that come together across the change's edges join into one break.
    if (first > 0 && new_start < text.size() && text[new_start] == u'\n' && text[new_start - 1] == u'\r')
        first--;
    if (last + 1 < Paragraphs_.size() && new_end > 0 && text[new_end - 1] == u'\r' && new_end < text.size()
        && text[new_end] == u'\n') {
        last++;
        new_end += Paragraphs_[last].Length + Paragraphs_[last].Break;
    }
    const bool final = last + 1 == Paragraphs_.size();
    Length_ = text.size();
    return Rebuild(text, first, last + 1, new_end, final);
}

// Replaces paragraphs [first, last) with those of text from the first one's start to new_end.
TqEdit_Layout::Change TqEdit_Layout::Rebuild(std::u16string_view text, size_t first, size_t last, size_t new_end,
                                             bool final)
{
    const int32_t old_height = Height_;
    const size_t begin = first < Paragraphs_.size() ? Paragraphs_[first].Start : 0;
    const ptrdiff_t delta = last < Paragraphs_.size()
                                ? ptrdiff_t(new_end) - ptrdiff_t(Paragraphs_[last].Start)
                                : 0;
    std::vector<Paragraph> fresh;
    for (size_t at = begin;;) {
        size_t end = at;
        while (end < new_end && !Is_Break(text[end]))
            ++end;
        Paragraph paragraph;
        paragraph.Start = at;
        paragraph.Length = end - at;
        paragraph.Break = Break_Length(text.substr(end, new_end - end));
        Lay_Out(paragraph, text.substr(at, paragraph.Length));
        fresh.push_back(std::move(paragraph));
        at = end + fresh.back().Break;
        if (fresh.back().Break == 0 || (at == new_end && !final))
            break;
    }
    const auto from = Paragraphs_.begin() + ptrdiff_t(std::min(first, Paragraphs_.size()));
    const auto to = Paragraphs_.begin() + ptrdiff_t(std::min(last, Paragraphs_.size()));
    const size_t next = first + fresh.size();
    Paragraphs_.erase(from, to);
    Paragraphs_.insert(Paragraphs_.begin() + ptrdiff_t(first), std::make_move_iterator(fresh.begin()),
                       std::make_move_iterator(fresh.end()));
    for (size_t i = next; i < Paragraphs_.size(); ++i)
        Paragraphs_[i].Start = size_t(ptrdiff_t(Paragraphs_[i].Start) + delta);
    Place_From(first);
    const Paragraph& bottom = Paragraphs_[next - 1];
    const bool moved = last - first != next - first || Height_ != old_height;
    return {Paragraphs_[first].Top, bottom.Top + bottom.Height, moved};
}

void TqEdit_Layout::Lay_Out(Paragraph& paragraph, std::u16string_view text) const
{
    const Utf8_Text real = To_Utf8(text);
    paragraph.Flags = Boundary_Flags(text, real);
    paragraph.Shown = Settings_.Password_Char ? std::u16string(text.size(), Settings_.Password_Char)
                                              : std::u16string(text);
    const Utf8_Text shown = Settings_.Password_Char ? To_Utf8(paragraph.Shown) : real;
    paragraph.Byte_Of = shown.Byte_Of;
    paragraph.Layout.reset(TqPango_Text::Instance().New_Layout(Settings_.Font, Settings_.Rtl));
    PangoLayout* layout = paragraph.Layout.get();
    if (Settings_.Wrap_Width > 0) {
        pango_layout_set_width(layout, Settings_.Wrap_Width * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        // Without the text's own direction the layout does not mirror its alignment by itself.
        pango_layout_set_alignment(layout, Settings_.Rtl ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT);
    }
    pango_layout_set_text(layout, shown.Bytes.data(), int(shown.Bytes.size()));
    pango_layout_get_pixel_size(layout, &paragraph.Width, &paragraph.Height);
    paragraph.Height = std::max(paragraph.Height, Line_Height_);
}

void TqEdit_Layout::Place_From(size_t index)
{
    int32_t top = index > 0 ? Paragraphs_[index - 1].Top + Paragraphs_[index - 1].Height : 0;
    for (size_t i = index; i < Paragraphs_.size(); ++i) {
        Paragraphs_[i].Top = top;
        top += Paragraphs_[i].Height;
    }
    Height_ = top;
    Width_ = 0;
    for (const Paragraph& paragraph : Paragraphs_)
        Width_ = std::max(Width_, paragraph.Width);
}

size_t TqEdit_Layout::Paragraph_Of(size_t pos) const
{
    const auto after = std::partition_point(Paragraphs_.begin(), Paragraphs_.end(),
                                            [pos](const Paragraph& p) { return p.Start <= pos; });
    return after == Paragraphs_.begin() ? 0 : size_t(after - Paragraphs_.begin()) - 1;
}

size_t TqEdit_Layout::Paragraph_At_Y(int32_t y) const
{
    const auto after = std::partition_point(Paragraphs_.begin(), Paragraphs_.end(),
                                            [y](const Paragraph& p) { return p.Top <= y; });
    return after == Paragraphs_.begin() ? 0 : size_t(after - Paragraphs_.begin()) - 1;
}

size_t TqEdit_Layout::Unit_Of(const Paragraph& paragraph, int byte) const
{
    const auto found = std::lower_bound(paragraph.Byte_Of.begin(), paragraph.Byte_Of.end(), byte);
    return std::min(size_t(found - paragraph.Byte_Of.begin()), paragraph.Length);
}

bool TqEdit_Layout::Is_Cursor_Position(size_t pos) const
{
    if (pos > Length_)
        return false;
    const Paragraph& paragraph = Paragraphs_[Paragraph_Of(pos)];
    const size_t offset = pos - paragraph.Start;
    return offset <= paragraph.Length && (paragraph.Flags[offset] & Cursor_Flag);
}

size_t TqEdit_Layout::Snap(size_t pos) const
{
    pos = std::min(pos, Length_);
    const Paragraph& paragraph = Paragraphs_[Paragraph_Of(pos)];
    size_t offset = std::min(pos - paragraph.Start, paragraph.Length);
    while (offset > 0 && !(paragraph.Flags[offset] & Cursor_Flag))
        --offset;
    return paragraph.Start + offset;
}

size_t TqEdit_Layout::Next_Position(size_t pos) const
{
    pos = Snap(pos);
    const size_t index = Paragraph_Of(pos);
    const Paragraph& paragraph = Paragraphs_[index];
    size_t offset = pos - paragraph.Start;
    if (offset == paragraph.Length)
        return index + 1 < Paragraphs_.size() ? Paragraphs_[index + 1].Start : pos;
    do
        ++offset;
    while (offset < paragraph.Length && !(paragraph.Flags[offset] & Cursor_Flag));
    return paragraph.Start + offset;
}

size_t TqEdit_Layout::Previous_Position(size_t pos) const
{
    pos = Snap(pos);
    const size_t index = Paragraph_Of(pos);
    const Paragraph& paragraph = Paragraphs_[index];
    size_t offset = pos - paragraph.Start;
    if (offset == 0)
        return index > 0 ? Paragraphs_[index - 1].Start + Paragraphs_[index - 1].Length : 0;
    do
        --offset;
    while (offset > 0 && !(paragraph.Flags[offset] & Cursor_Flag));
    return paragraph.Start + offset;
}

size_t TqEdit_Layout::Next_Word(size_t pos) const
{
    pos = Snap(pos);
    const size_t index = Paragraph_Of(pos);
    const Paragraph& paragraph = Paragraphs_[index];
    const size_t offset = pos - paragraph.Start;
    if (offset == paragraph.Length)
        return Next_Position(pos);
    for (size_t at = offset + 1; at < paragraph.Length; ++at)
        if ((paragraph.Flags[at] & (Word_Start_Flag | Cursor_Flag)) == (Word_Start_Flag | Cursor_Flag))
            return paragraph.Start + at;
    return paragraph.Start + paragraph.Length;
}

size_t TqEdit_Layout::Previous_Word(size_t pos) const
{
    pos = Snap(pos);
    if (Is_Cursor_Position(pos) && pos == Paragraphs_[Paragraph_Of(pos)].Start)
        pos = Previous_Position(pos);
    const Paragraph& paragraph = Paragraphs_[Paragraph_Of(pos)];
    size_t offset = pos - paragraph.Start;
    while (offset > 0) {
        --offset;
        if ((paragraph.Flags[offset] & (Word_Start_Flag | Cursor_Flag)) == (Word_Start_Flag | Cursor_Flag))
            return paragraph.Start + offset;
    }
    return paragraph.Start;
}

std::pair<size_t, size_t> TqEdit_Layout::Word_At(size_t pos) const
{
    pos = Snap(pos);
    const Paragraph& paragraph = Paragraphs_[Paragraph_Of(pos)];
    const size_t offset = pos - paragraph.Start;
    size_t first = offset;
    while (first > 0 && !(paragraph.Flags[first] & Word_Start_Flag))
        --first;
    size_t end = first + 1;
    while (end < paragraph.Length && !(paragraph.Flags[end] & Word_End_Flag))
        ++end;
    end = std::min(end, paragraph.Length);
    if (end < offset || !(paragraph.Flags[first] & Word_Start_Flag)) {
        // Between words: the gap from the last word's end to the next word's start.
        first = end < offset ? end : first;
        end = offset;
        while (end < paragraph.Length && !(paragraph.Flags[end] & Word_Start_Flag))
            ++end;
    }
    return {Snap(paragraph.Start + first), Snap(paragraph.Start + end)};
}

size_t TqEdit_Layout::Move_Visually(size_t pos, bool rightwards) const
{
    pos = Snap(pos);
    if (Settings_.Password_Char)
        return rightwards != Settings_.Rtl ? Next_Position(pos) : Previous_Position(pos);
    const size_t index = Paragraph_Of(pos);
    const Paragraph& paragraph = Paragraphs_[index];
    int byte = 0;
    int trailing = 0;
    pango_layout_move_cursor_visually(paragraph.Layout.get(), TRUE, paragraph.Byte_Of[pos - paragraph.Start], 0,
                                      rightwards ? 1 : -1, &byte, &trailing);
    if (byte < 0)
        return index > 0 ? Paragraphs_[index - 1].Start + Paragraphs_[index - 1].Length : pos;
    if (byte == G_MAXINT)
        return index + 1 < Paragraphs_.size() ? Paragraphs_[index + 1].Start : pos;
    const char* text = pango_layout_get_text(paragraph.Layout.get());
    const int bytes = paragraph.Byte_Of.back();
    for (int k = 0; k < trailing && byte < bytes; ++k)
        byte = int(g_utf8_next_char(text + byte) - text);
    return Snap(paragraph.Start + Unit_Of(paragraph, byte));
}

TRect TqEdit_Layout::Caret_Rect(size_t pos) const
{
    pos = Snap(pos);
    const Paragraph& paragraph = Paragraphs_[Paragraph_Of(pos)];
    PangoRectangle strong{};
    pango_layout_get_cursor_pos(paragraph.Layout.get(), paragraph.Byte_Of[pos - paragraph.Start], &strong, nullptr);
    const int32_t x = Pixels(strong.x);
    const int32_t top = paragraph.Top + Pixels(strong.y);
    return {x, top, x + 1, top + std::max(Pixels(strong.height), 1)};
}

size_t TqEdit_Layout::Position_At(int32_t x, int32_t y) const
{
    const Paragraph& paragraph = Paragraphs_[Paragraph_At_Y(y)];
    const int32_t inside = std::clamp(y - paragraph.Top, 0, std::max(paragraph.Height - 1, 0));
    int byte = 0;
    int trailing = 0;
    pango_layout_xy_to_index(paragraph.Layout.get(), x * PANGO_SCALE, inside * PANGO_SCALE, &byte, &trailing);
    const char* text = pango_layout_get_text(paragraph.Layout.get());
    const int bytes = paragraph.Byte_Of.back();
    for (int k = 0; k < trailing && byte < bytes; ++k)
        byte = int(g_utf8_next_char(text + byte) - text);
    const size_t unit = Unit_Of(paragraph, byte);
    // A click on the right half of a cluster lands after it.
    return trailing > 0 && !(paragraph.Flags[unit] & Cursor_Flag) ? Next_Position(paragraph.Start + unit)
                                                                   : Snap(paragraph.Start + unit);
}

size_t TqEdit_Layout::Line_Start(size_t pos) const
{
    pos = Snap(pos);
    const Paragraph& paragraph = Paragraphs_[Paragraph_Of(pos)];
    int line = 0;
    int x = 0;
    pango_layout_index_to_line_x(paragraph.Layout.get(), paragraph.Byte_Of[pos - paragraph.Start], FALSE, &line, &x);
    const PangoLayoutLine* layout_line = pango_layout_get_line_readonly(paragraph.Layout.get(), line);
    return layout_line ? paragraph.Start + Unit_Of(paragraph, layout_line->start_index) : paragraph.Start;
}

size_t TqEdit_Layout::Line_End(size_t pos) const
{
    pos = Snap(pos);
    const Paragraph& paragraph = Paragraphs_[Paragraph_Of(pos)];
    int line = 0;
    int x = 0;
    pango_layout_index_to_line_x(paragraph.Layout.get(), paragraph.Byte_Of[pos - paragraph.Start], FALSE, &line, &x);
    const PangoLayoutLine* layout_line = pango_layout_get_line_readonly(paragraph.Layout.get(), line);
    if (!layout_line || line + 1 >= pango_layout_get_line_count(paragraph.Layout.get()))
        return paragraph.Start + paragraph.Length;
    // A wrapped line ends before the space it broke at, where the caret stays on the same line.
    const size_t end = paragraph.Start + Unit_Of(paragraph, layout_line->start_index + layout_line->length);
    return std::max(Previous_Position(end), pos);
}

void TqEdit_Layout::Paint(TCanvas& canvas, TPoint origin, const TRect& clip, size_t selection_start,
                          size_t selection_end, const Colors& colors) const
{
    for (size_t i = Paragraph_At_Y(clip.Top - origin.Y); i < Paragraphs_.size(); ++i) {
        const Paragraph& paragraph = Paragraphs_[i];
        if (origin.Y + paragraph.Top >= clip.Bottom)
            break;
        Paint_Paragraph(canvas, paragraph, origin, clip, selection_start, selection_end, colors);
    }
}

void TqEdit_Layout::Paint_Paragraph(TCanvas& canvas, const Paragraph& paragraph, TPoint origin, const TRect& clip,
                                    size_t selection_start, size_t selection_end, const Colors& colors) const
{
    const uint32_t flags = DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | (Settings_.Rtl ? DT_RTLREADING : 0);
    std::unique_ptr<PangoLayoutIter, decltype(&pango_layout_iter_free)> iter(
        pango_layout_get_iter(paragraph.Layout.get()), &pango_layout_iter_free);
    canvas.Font = Settings_.Font;
    do {
        PangoRectangle logical{};
        pango_layout_iter_get_line_extents(iter.get(), nullptr, &logical);
        const int32_t top = origin.Y + paragraph.Top + Pixels(logical.y);
        const int32_t bottom = top + Pixels(logical.height);
        if (bottom <= clip.Top || top >= clip.Bottom)
            continue;
        const PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter.get());
        const size_t first = Unit_Of(paragraph, line->start_index);
        const size_t last = Unit_Of(paragraph, line->start_index + line->length);
        const std::u16string_view shown = std::u16string_view(paragraph.Shown).substr(first, last - first);
        const int32_t left = origin.X + Pixels(logical.x);
        const TRect rect{left, top, left + Pixels(logical.width) + 2, bottom};
        canvas.Font.Color = colors.Text;
        canvas.DrawTextW(shown, rect, flags);
        const size_t from = std::max(selection_start, paragraph.Start + first);
        const size_t to = std::min(selection_end, paragraph.Start + last);
        if (from >= to)
            continue;
        int* ranges = nullptr;
        int count = 0;
        pango_layout_line_get_x_ranges(const_cast<PangoLayoutLine*>(line), paragraph.Byte_Of[from - paragraph.Start],
                                       paragraph.Byte_Of[to - paragraph.Start], &ranges, &count);
        for (int r = 0; r < count; ++r) {
            const TRect band{origin.X + Pixels(ranges[2 * r]), top, origin.X + Pixels(ranges[2 * r + 1]), bottom};
            canvas.Brush.Set_Color(colors.Selection_Back);
            canvas.FillRect(band);
            canvas.Push_Clip(band);
            canvas.Font.Color = colors.Selection_Text;
            canvas.DrawTextW(shown, rect, flags);
            canvas.Pop_Clip();
        }
        g_free(ranges);
    } while (pango_layout_iter_next_line(iter.get()));
}

size_t TqEdit_Layout::Cluster_Prefix(std::u16string_view text, size_t room)
{
    if (room >= text.size())
        return text.size();
    const Utf8_Text utf8 = To_Utf8(text);
    const std::vector<uint8_t> flags = Boundary_Flags(text, utf8);
    size_t end = room;
    while (end > 0 && !(flags[end] & Cursor_Flag))
        --end;
    return end;
}
