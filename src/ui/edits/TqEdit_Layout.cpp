/*
 * Implements the paragraph layout: Set_Text and Replace go through Rebuild, which splits text at
 * breaks, lays out each paragraph with Lay_Out and restacks tops, total height and widest width
 * with Place_From. Each paragraph keeps its own text layout, its shown text, and one flag byte per
 * offset plus one for its end, marking cursor positions and word edges. Navigation methods find
 * the paragraph with Paragraph_Of, snap, and walk those flags, treating a line break as a single
 * step. Configure supplies the font and the minimum line height that Lay_Out applies. Painting
 * draws each visible line, then redraws the selected spans clipped in selection colours.
 */
#include "ui/edits/TqEdit_Layout.h"

#include "ui/surface/TqText_Layout.h"

#include <algorithm>

namespace {

constexpr uint8_t Cursor_Flag = TqText_Layout::Cursor_Position;
constexpr uint8_t Word_Start_Flag = TqText_Layout::Word_Start;
constexpr uint8_t Word_End_Flag = TqText_Layout::Word_End;

// CR and LF each end a paragraph; Break_Length decides whether a CR and the LF after it form one
// break.
bool Is_Break(char16_t unit) { return unit == u'\r' || unit == u'\n'; }

// The length of the line break at the start of text (0 when there is none).
size_t Break_Length(std::u16string_view text)
{
    if (text.empty() || !Is_Break(text[0]))
        return 0;
    // For example, CR LF gives 2, a lone CR or LF gives 1, and LF CR gives 1, so the CR starts the
    // next break.
    return text[0] == u'\r' && text.size() > 1 && text[1] == u'\n' ? 2 : 1;
}

// Cursor and word flags of every unit offset of text (and of its end); both ends are cursor positions.
std::vector<uint8_t> Boundary_Flags(std::u16string_view text)
{
    // The flags cover offsets 0 through text.size(). Marking both ends keeps offset 0 and the end
    // always valid, which Snap relies on when walking back.
    std::vector<uint8_t> flags = TqText_Layout::Boundaries(text);
    flags[0] |= Cursor_Flag;
    flags[text.size()] |= Cursor_Flag;
    return flags;
}

}  // namespace

// Start is the offset in the whole text, Length excludes the break, and Break is 0, 1 or 2 units.
// Shown is what gets drawn, and Flags is indexed by offset within the paragraph. Top, Height and
// Width are in pixels, with Top stacked by Place_From.
struct TqEdit_Layout::Paragraph {
    size_t Start = 0;
    size_t Length = 0;
    size_t Break = 0;
    std::unique_ptr<TqText_Layout> Layout;
    std::u16string Shown;
    std::vector<uint8_t> Flags;
    int32_t Top = 0;
    int32_t Height = 0;
    int32_t Width = 0;
};

// Rebuild always emits at least one paragraph, and the lookups index Paragraphs_ directly, so the
// vector must never be empty.
TqEdit_Layout::TqEdit_Layout() { Set_Text(u""); }
TqEdit_Layout::~TqEdit_Layout() = default;

void TqEdit_Layout::Configure(const Settings& settings, std::u16string_view text)
{
    // Line_Height_ is 0 until the first call, so the first Configure always measures, even with
    // default settings.
    if (settings == Settings_ && Line_Height_ > 0)
        return;
    Settings_ = settings;
    const std::unique_ptr<TqText_Layout> probe = TqText_Layout::Create({Settings_.Font, Settings_.Rtl});
    // A string with an ascender and a descender gives a full line height, which Lay_Out uses as
    // the least height of any paragraph.
    probe->Set_Text(u"Yj");
    Line_Height_ = probe->Size().cy;
    Set_Text(text);
}

void TqEdit_Layout::Set_Text(std::u16string_view text)
{
    Paragraphs_.clear();
    Length_ = text.size();
    // With the vector cleared, first and last are 0, so Rebuild inserts everything at the front
    // with no later paragraphs to shift.
    Rebuild(text, 0, 0, text.size(), true);
}

TqEdit_Layout::Change TqEdit_Layout::Replace(std::u16string_view text, size_t start, size_t removed,
                                             size_t inserted)
{
    // With no paragraphs, or a range reaching past the old length, the whole text is laid out
    // again and everything is reported as moved.
    if (Paragraphs_.empty() || start + removed > Length_) {
        Set_Text(text);
        return {0, Height_, true};
    }
    // last holds the end of the removed range, so a removal that ends exactly at a paragraph start
    // takes that paragraph in too.
    size_t first = Paragraph_Of(start);
    size_t last = Paragraph_Of(start + removed);
    const size_t new_start = Paragraphs_[first].Start;
    const Paragraph& tail = Paragraphs_[last];
    // new_end is the old end of the last touched paragraph, break included, shifted by the size
    // change. For example, in ab LF cd, inserting one unit at 4 touches only the second paragraph:
    // 3+2+0+1-0 = 6.
    size_t new_end = tail.Start + tail.Length + tail.Break + inserted - removed;
    // A CR and an LF that come together across the change's edges join into one break.
    if (first > 0 && new_start < text.size() && text[new_start] == u'\n' && text[new_start - 1] == u'\r')
        first--;
    // In the same way, a CR just before the next paragraph's LF pulls that paragraph in and
    // extends new_end over it.
    if (last + 1 < Paragraphs_.size() && new_end > 0 && text[new_end - 1] == u'\r' && new_end < text.size()
        && text[new_end] == u'\n') {
        last++;
        new_end += Paragraphs_[last].Length + Paragraphs_[last].Break;
    }
    // Only when the final paragraph is rebuilt may Rebuild run to the end of the text, where a
    // trailing break yields an empty last paragraph.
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
    // This is how far the paragraphs after the rebuilt range move. For example, if ab LF cd LF ef
    // gains a unit at 4, new_end is 7 and the third paragraph moves from 6 to 7.
    const ptrdiff_t delta = last < Paragraphs_.size()
                                ? ptrdiff_t(new_end) - ptrdiff_t(Paragraphs_[last].Start)
                                : 0;
    std::vector<Paragraph> fresh;
    // Each pass takes one paragraph. The loop stops at a paragraph with no break, or on reaching
    // new_end when it is not final, because the untouched next paragraph starts there.
    for (size_t at = begin;;) {
        size_t end = at;
        while (end < new_end && !Is_Break(text[end]))
            ++end;
        Paragraph paragraph;
        paragraph.Start = at;
        paragraph.Length = end - at;
        // The break is measured only within new_end, which is why Replace extends new_end over an
        // LF that follows a CR at its edge.
        paragraph.Break = Break_Length(text.substr(end, new_end - end));
        Lay_Out(paragraph, text.substr(at, paragraph.Length));
        fresh.push_back(std::move(paragraph));
        at = end + fresh.back().Break;
        if (fresh.back().Break == 0 || (at == new_end && !final))
            break;
    }
    // Clamping covers Set_Text, where the vector is empty.
    const auto from = Paragraphs_.begin() + ptrdiff_t(std::min(first, Paragraphs_.size()));
    const auto to = Paragraphs_.begin() + ptrdiff_t(std::min(last, Paragraphs_.size()));
    const size_t next = first + fresh.size();
    Paragraphs_.erase(from, to);
    Paragraphs_.insert(Paragraphs_.begin() + ptrdiff_t(first), std::make_move_iterator(fresh.begin()),
                       std::make_move_iterator(fresh.end()));
    // Only paragraphs after the fresh ones need their Start shifted; the fresh ones were built
    // with the new offsets.
    for (size_t i = next; i < Paragraphs_.size(); ++i)
        Paragraphs_[i].Start = size_t(ptrdiff_t(Paragraphs_[i].Start) + delta);
    Place_From(first);
    const Paragraph& bottom = Paragraphs_[next - 1];
    // Anything below moved only if the paragraph count or the total height changed. Retyping one
    // letter changes neither, so only the returned rows need repainting.
    const bool moved = last - first != next - first || Height_ != old_height;
    return {Paragraphs_[first].Top, bottom.Top + bottom.Height, moved};
}

void TqEdit_Layout::Lay_Out(Paragraph& paragraph, std::u16string_view text) const
{
    paragraph.Flags = Boundary_Flags(text);
    paragraph.Shown = Settings_.Password_Char ? std::u16string(text.size(), Settings_.Password_Char)
                                              : std::u16string(text);
    const TqText_Layout::Alignment align = Settings_.Rtl ? TqText_Layout::Alignment::Right
                                                         : TqText_Layout::Alignment::Left;
    paragraph.Layout = TqText_Layout::Create({Settings_.Font, Settings_.Rtl, Settings_.Wrap_Width, align});
    paragraph.Layout->Set_Text(paragraph.Shown);
    const TSize size = paragraph.Layout->Size();
    paragraph.Width = size.cx;
    // The probed line height keeps empty and short paragraphs at least one line tall.
    paragraph.Height = std::max(size.cy, Line_Height_);
}

void TqEdit_Layout::Place_From(size_t index)
{
    // Tops continue from the paragraph above index, which is unchanged.
    int32_t top = index > 0 ? Paragraphs_[index - 1].Top + Paragraphs_[index - 1].Height : 0;
    for (size_t i = index; i < Paragraphs_.size(); ++i) {
        Paragraphs_[i].Top = top;
        top += Paragraphs_[i].Height;
    }
    Height_ = top;
    // The width is rescanned over all paragraphs, because the changed paragraph may have been the
    // widest and have shrunk.
    Width_ = 0;
    for (const Paragraph& paragraph : Paragraphs_)
        Width_ = std::max(Width_, paragraph.Width);
}

size_t TqEdit_Layout::Paragraph_Of(size_t pos) const
{
    // Binary search for the last paragraph starting at or before pos. A pos inside a break maps to
    // that paragraph with an offset past Length.
    const auto after = std::partition_point(Paragraphs_.begin(), Paragraphs_.end(),
                                            [pos](const Paragraph& p) { return p.Start <= pos; });
    return after == Paragraphs_.begin() ? 0 : size_t(after - Paragraphs_.begin()) - 1;
}

size_t TqEdit_Layout::Paragraph_At_Y(int32_t y) const
{
    // A y above the first paragraph gives 0, and a y below the last paragraph gives the last one.
    const auto after = std::partition_point(Paragraphs_.begin(), Paragraphs_.end(),
                                            [y](const Paragraph& p) { return p.Top <= y; });
    return after == Paragraphs_.begin() ? 0 : size_t(after - Paragraphs_.begin()) - 1;
}

bool TqEdit_Layout::Is_Cursor_Position(size_t pos) const
{
    if (pos > Length_)
        return false;
    const Paragraph& paragraph = Paragraphs_[Paragraph_Of(pos)];
    const size_t offset = pos - paragraph.Start;
    // Offsets inside a break, such as between CR and LF, are never cursor positions.
    return offset <= paragraph.Length && (paragraph.Flags[offset] & Cursor_Flag);
}

size_t TqEdit_Layout::Snap(size_t pos) const
{
    pos = std::min(pos, Length_);
    const Paragraph& paragraph = Paragraphs_[Paragraph_Of(pos)];
    // Clamping to Length snaps a position inside a break to the end of its line. The walk ends at
    // 0 at worst, since offset 0 always carries the cursor flag.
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
    // At a paragraph end, the next position is the start of the next paragraph, skipping the whole
    // break. For example, in ab CR LF cd, 2 goes to 4.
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
    // At a paragraph start, the step goes back across the break. For example, in ab CR LF cd, 4
    // goes to 2.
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
    // Only offsets that are both a word start and a cursor position count; if none remain, the
    // paragraph end is the stop.
    for (size_t at = offset + 1; at < paragraph.Length; ++at)
        if ((paragraph.Flags[at] & (Word_Start_Flag | Cursor_Flag)) == (Word_Start_Flag | Cursor_Flag))
            return paragraph.Start + at;
    return paragraph.Start + paragraph.Length;
}

size_t TqEdit_Layout::Previous_Word(size_t pos) const
{
    pos = Snap(pos);
    // At a paragraph start the search first steps back across the break, so it continues in the
    // previous paragraph.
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
    // first walks back to the nearest word start or 0, and end walks forward to the next word end
    // or Length.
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
    // Both ends are snapped, so the range never splits a cluster.
    return {Snap(paragraph.Start + first), Snap(paragraph.Start + end)};
}

size_t TqEdit_Layout::Move_Visually(size_t pos, bool rightwards) const
{
    pos = Snap(pos);
    // Password text shows identical characters, so logical order is used, flipped for
    // right-to-left text.
    if (Settings_.Password_Char)
        return rightwards != Settings_.Rtl ? Next_Position(pos) : Previous_Position(pos);
    const size_t index = Paragraph_Of(pos);
    const Paragraph& paragraph = Paragraphs_[index];
    const TqText_Layout::Step step = paragraph.Layout->Move_Visually(pos - paragraph.Start, rightwards);
    // Stepping off either end of the paragraph crosses to the neighbouring paragraph in text
    // order. At the first or last paragraph, pos stays where it is.
    if (step.End == TqText_Layout::Step_End::Before_Start)
        return index > 0 ? Paragraphs_[index - 1].Start + Paragraphs_[index - 1].Length : pos;
    if (step.End == TqText_Layout::Step_End::After_End)
        return index + 1 < Paragraphs_.size() ? Paragraphs_[index + 1].Start : pos;
    return Snap(paragraph.Start + step.Pos);
}

TRect TqEdit_Layout::Caret_Rect(size_t pos) const
{
    pos = Snap(pos);
    const Paragraph& paragraph = Paragraphs_[Paragraph_Of(pos)];
    const TRect caret = paragraph.Layout->Caret(pos - paragraph.Start);
    const int32_t top = paragraph.Top + caret.Top;
    // The height is at least 1, so the rectangle is never empty.
    return {caret.Left, top, caret.Left + 1, top + std::max(caret.Height(), 1)};
}

size_t TqEdit_Layout::Position_At(int32_t x, int32_t y) const
{
    const Paragraph& paragraph = Paragraphs_[Paragraph_At_Y(y)];
    // y is clamped into the paragraph, so points above or below it hit its first or last row.
    const int32_t inside = std::clamp(y - paragraph.Top, 0, std::max(paragraph.Height - 1, 0));
    const TqText_Layout::Hit hit = paragraph.Layout->Position_At(x, inside);
    // A click on the right half of a cluster lands after it.
    return hit.Trailing && !(paragraph.Flags[hit.Pos] & Cursor_Flag) ? Next_Position(paragraph.Start + hit.Pos)
                                                                     : Snap(paragraph.Start + hit.Pos);
}

size_t TqEdit_Layout::Line_Start(size_t pos) const
{
    pos = Snap(pos);
    const Paragraph& paragraph = Paragraphs_[Paragraph_Of(pos)];
    const std::vector<TqText_Layout::Line> lines = paragraph.Layout->Lines();
    const size_t line = paragraph.Layout->Line_Of(pos - paragraph.Start);
    // If the layout gives no line for the offset, the paragraph start is returned.
    return line < lines.size() ? paragraph.Start + lines[line].Start : paragraph.Start;
}

size_t TqEdit_Layout::Line_End(size_t pos) const
{
    pos = Snap(pos);
    const Paragraph& paragraph = Paragraphs_[Paragraph_Of(pos)];
    const std::vector<TqText_Layout::Line> lines = paragraph.Layout->Lines();
    const size_t line = paragraph.Layout->Line_Of(pos - paragraph.Start);
    // The last screen line of a paragraph ends at the paragraph end, before its break.
    if (line + 1 >= lines.size())
        return paragraph.Start + paragraph.Length;
    // A wrapped line ends before the space it broke at, where the caret stays on the same line.
    const size_t end = paragraph.Start + lines[line].End;
    return std::max(Previous_Position(end), pos);
}

void TqEdit_Layout::Paint(TCanvas& canvas, TPoint origin, const TRect& clip, size_t selection_start,
                          size_t selection_end, const Colors& colors) const
{
    // Painting starts at the paragraph holding the clip's top and stops at the first paragraph
    // whose top lies below the clip.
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
    // Each line is drawn separately as a single line, placed by the layout's extent for that line.
    const uint32_t flags = DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | (Settings_.Rtl ? DT_RTLREADING : 0);
    const std::vector<TqText_Layout::Line> lines = paragraph.Layout->Lines();
    canvas.Font = Settings_.Font;
    for (size_t index = 0; index < lines.size(); ++index) {
        const TqText_Layout::Line& line = lines[index];
        const int32_t top = origin.Y + paragraph.Top + line.Extent.Top;
        const int32_t bottom = top + line.Extent.Height();
        if (bottom <= clip.Top || top >= clip.Bottom)
            continue;
        const size_t first = line.Start;
        const size_t last = line.End;
        const std::u16string_view shown = std::u16string_view(paragraph.Shown).substr(first, last - first);
        const int32_t left = origin.X + line.Extent.Left;
        const TRect rect{left, top, left + line.Extent.Width() + 2, bottom};
        canvas.Font.Color = colors.Text;
        canvas.DrawTextW(shown, rect, flags);
        // The selection is intersected with this line in whole-text offsets; a line with no
        // selected units is finished after one draw.
        const size_t from = std::max(selection_start, paragraph.Start + first);
        const size_t to = std::min(selection_end, paragraph.Start + last);
        if (from >= to)
            continue;
        // Each span fills its band and redraws the same line into the same rectangle, clipped to
        // the band, so selected glyphs line up exactly with the unselected ones.
        for (const TqText_Layout::Span& span :
             paragraph.Layout->Selection_Spans(index, from - paragraph.Start, to - paragraph.Start)) {
            const TRect band{origin.X + span.Left, top, origin.X + span.Right, bottom};
            canvas.Brush.Set_Color(colors.Selection_Back);
            canvas.FillRect(band);
            canvas.Push_Clip(band);
            canvas.Font.Color = colors.Selection_Text;
            canvas.DrawTextW(shown, rect, flags);
            canvas.Pop_Clip();
        }
    }
}

// The walk goes back from room to the nearest cursor position. For example, for e plus a combining
// accent and then x, room 1 gives 0 and room 2 gives 2. A room at or past the length returns the
// length without computing flags.
size_t TqEdit_Layout::Cluster_Prefix(std::u16string_view text, size_t room)
{
    if (room >= text.size())
        return text.size();
    const std::vector<uint8_t> flags = Boundary_Flags(text);
    size_t end = room;
    while (end > 0 && !(flags[end] & Cursor_Flag))
        --end;
    return end;
}
