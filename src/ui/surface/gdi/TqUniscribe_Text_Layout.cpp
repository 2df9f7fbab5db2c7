/*
 * Lays out text for the GDI surfaces. Set_Text replaces NULs and lone surrogates, takes
 * Uniscribe's caret stops and break opportunities, and cuts lines from one shaping of the whole
 * text. It then shapes each line alone to record the x of both edges of every unit. Lines_ always
 * holds at least one line, and the lines cover the text end to end, each starting where the one
 * before ends. Caret, Position_At, Move_Visually and Selection_Spans read only those edges, Flags_
 * and the reading order, so nothing is shaped after Set_Text.
 */
#include "ui/surface/gdi/TqUniscribe_Text_Layout.h"

#include "ui/surface/gdi/TqUniscribe_Text.h"

#include <algorithm>
#include <climits>

namespace {

// Uniscribe's attributes of every unit of text: caret stops and line-break opportunities.
std::vector<SCRIPT_LOGATTR> Logical_Attributes(std::u16string_view text)
{
    // One entry per unit; on empty text or a failed itemization every field stays zero, so no unit
    // is a caret stop or a break opportunity.
    std::vector<SCRIPT_LOGATTR> attributes(text.size());
    if (text.empty())
        return attributes;
    const int length = int(text.size());
    // ScriptItemize writes a closing item whose iCharPos is the text's length, so items[k + 1] is
    // valid for the last item; one item per unit plus that one is the most it can need.
    std::vector<SCRIPT_ITEM> items(text.size() + 1);
    int count = 0;
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    if (FAILED(ScriptItemize(wide, length, int(items.size()), nullptr, nullptr, items.data(), &count)))
        return attributes;
    for (int k = 0; k < count; ++k) {
        const int start = items[k].iCharPos;
        // Each item is broken with its own analysis, writing into the attributes from its first
        // unit on.
        ScriptBreak(wide + start, items[k + 1].iCharPos - start, &items[k].a, attributes.data() + start);
    }
    return attributes;
}

// Letters, digits and the marks on them make words.
std::vector<bool> Word_Units(std::u16string_view text)
{
    std::vector<WORD> kinds(text.size()), marks(text.size());
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    // Types come per UTF-16 unit and the results are unchecked; on failure the zeroed kinds leave
    // only surrogates as word units.
    GetStringTypeW(CT_CTYPE1, wide, int(text.size()), kinds.data());
    GetStringTypeW(CT_CTYPE3, wide, int(text.size()), marks.data());
    std::vector<bool> words(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Both halves of a surrogate count as word units, whatever their types.
        const bool surrogate = text[i] >= 0xD800 && text[i] <= 0xDFFF;
        words[i] = surrogate || (kinds[i] & (C1_ALPHA | C1_DIGIT)) || (marks[i] & C3_NONSPACING);
    }
    return words;
}

std::vector<uint8_t> Boundary_Flags(std::u16string_view text, const std::vector<SCRIPT_LOGATTR>& attributes)
{
    const std::vector<bool> words = Word_Units(text);
    // One flag per position, the end included. For "ab c", position 0 gets Word_Start, 2 Word_End,
    // 3 Word_Start and 4 Word_End, each with Cursor_Position, and 1 gets only Cursor_Position.
    std::vector<uint8_t> flags(text.size() + 1, 0);
    for (size_t i = 0; i <= text.size(); ++i) {
        // The end of the text is always a caret position, even when the attributes mark nothing.
        const bool stop = i == text.size() || attributes[i].fCharStop;
        // No boundary between the halves of a surrogate pair, whatever the attributes say.
        const bool inside_pair = i > 0 && i < text.size() && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF &&
                                 text[i] >= 0xDC00 && text[i] <= 0xDFFF;
        if (!stop || inside_pair)
            continue;
        const bool word_before = i > 0 && words[i - 1];
        const bool word_after = i < text.size() && words[i];
        flags[i] = TqText_Layout::Cursor_Position | (word_after && !word_before ? TqText_Layout::Word_Start : 0) |
                   (word_before && !word_after ? TqText_Layout::Word_End : 0);
    }
    return flags;
}

// The units that may hang past the wrap width in Line_Ends.
bool Is_Space(char16_t unit) { return unit == u' ' || unit == u'\t' || unit == u'\u00A0' || unit == u'\u3000'; }

}  // namespace

std::unique_ptr<TqText_Layout> TqText_Layout::Create(const Format& format)
{
    return std::make_unique<TqUniscribe_Text_Layout>(format);
}

std::vector<uint8_t> TqText_Layout::Boundaries(std::u16string_view text)
{
    // Shown keeps the length, so the flags index the caller's text, one entry per position plus
    // the end.
    const std::u16string shown = TqUniscribe_Text::Shown(text);
    return Boundary_Flags(shown, Logical_Attributes(shown));
}

TqUniscribe_Text_Layout::TqUniscribe_Text_Layout(const Format& format)
    : Format_(format), Line_Height_(TqUniscribe_Text::Instance().Line_Height(format.Font))
{
    // Empty text gives the one line [0, 0) that Line_Of, Caret and Position_At rely on.
    Set_Text(u"");
}

void TqUniscribe_Text_Layout::Set_Text(std::u16string_view text)
{
    Text_ = TqUniscribe_Text::Shown(text);
    const std::vector<SCRIPT_LOGATTR> attributes = Logical_Attributes(Text_);
    Flags_ = Boundary_Flags(Text_, attributes);
    // fSoftBreak marks a break allowed before the unit.
    std::vector<uint8_t> soft_breaks(Text_.size(), 0);
    for (size_t i = 0; i < Text_.size(); ++i)
        soft_breaks[i] = attributes[i].fSoftBreak;
    Lines_.clear();
    size_t start = 0;
    // Each line starts where the last ended, so the lines cover Text_ without gaps.
    for (size_t end : Line_Ends(soft_breaks)) {
        Lines_.push_back(Lay_Line(start, end));
        start = end;
    }
}

std::vector<size_t> TqUniscribe_Text_Layout::Line_Ends(const std::vector<uint8_t>& soft_breaks) const
{
    const size_t length = Text_.size();
    if (Format_.Wrap_Width <= 0 || length == 0)
        return {length};
    HDC dc = TqUniscribe_Text::Instance().Measuring_Dc(Format_.Font);
    // If Uniscribe refuses the whole text, nothing wraps.
    const TqUniscribe_Text::Analysis analysis = TqUniscribe_Text::Analyse(dc, Text_, Format_.Rtl);
    if (!analysis)
        return {length};
    std::vector<int> widths(length);
    ScriptStringGetLogicalWidths(analysis.get(), widths.data());
    std::vector<size_t> ends;
    size_t start = 0;
    while (start < length) {
        // The line takes units while the last one that is not a space fits; spaces may hang past the
        // width. It ends at the last break opportunity before the unit that does not fit, or, in a
        // word longer than the line, at the last caret position that fits (one character at least).
        int64_t width = 0;
        // end stays at the length when everything left fits; last_break stays at start until a
        // break opportunity after the line's first unit is seen.
        size_t end = length, last_break = start;
        for (size_t i = start; i < length; ++i) {
            if (i > start && soft_breaks[i])
                last_break = i;
            // Summed in 64 bits so long text cannot overflow. Example: "aaa bbb" at 10 pixels a
            // unit, wrap 45: the space at 3 hangs at width 40, the b at 4 makes 50, so the line
            // ends at the break before it, 4, and "bbb" fits the next line.
            width += widths[i];
            if (Is_Space(Text_[i]) || width <= Format_.Wrap_Width)
                continue;
            end = last_break;
            if (end == start) {
                // No break in the line: the unit that overflows begins the next line, cut back to
                // a caret position; "abcdef" at 10 a unit with wrap 35 ends at 3.
                end = i;
                while (end > start && !(Flags_[end] & Cursor_Position))
                    --end;
                if (end == start)
                    end = Next_Cursor(start);
            }
            break;
        }
        ends.push_back(end);
        start = end;
    }
    return ends;
}

TqUniscribe_Text_Layout::Laid_Line TqUniscribe_Text_Layout::Lay_Line(size_t start, size_t end) const
{
    Laid_Line line{start, end, 0, 0, {}, {}};
    const std::u16string piece = Text_.substr(start, end - start);
    HDC dc = TqUniscribe_Text::Instance().Measuring_Dc(Format_.Font);
    const TqUniscribe_Text::Analysis analysis = TqUniscribe_Text::Analyse(dc, piece, Format_.Rtl);
    if (analysis) {
        // Both edges are measured from the left of the shaped line.
        line.Width = ScriptString_pSize(analysis.get())->cx;
        for (int i = 0; i < int(piece.size()); ++i) {
            int leading = 0, trailing = 0;
            ScriptStringCPtoX(analysis.get(), i, FALSE, &leading);
            ScriptStringCPtoX(analysis.get(), i, TRUE, &trailing);
            line.Leading.push_back(leading);
            line.Trailing.push_back(trailing);
        }
    } else {
        // An empty piece, or one Uniscribe refuses, has width 0 and every edge at 0, so its units
        // cover no pixels.
        line.Leading.assign(piece.size(), 0);
        line.Trailing.assign(piece.size(), 0);
    }
    // Right alignment needs a wrap width; Left goes negative when the line is wider, as a lone
    // overflowing character can be. Any other case leaves Left at 0.
    if (Format_.Wrap_Width > 0 && Format_.Align == Alignment::Right)
        line.Left = Format_.Wrap_Width - line.Width;
    return line;
}

TSize TqUniscribe_Text_Layout::Size() const
{
    // Lines_ is never empty, so both bounds get set. Example: lines at Left 10 width 40 and Left 0
    // width 50 give a width of 50.
    int32_t left = INT32_MAX, right = INT32_MIN;
    for (const Laid_Line& line : Lines_) {
        left = std::min(left, line.Left);
        right = std::max(right, line.Left + line.Width);
    }
    return {right - left, Line_Height_ * int32_t(Lines_.size())};
}

std::vector<TqText_Layout::Line> TqUniscribe_Text_Layout::Lines() const
{
    std::vector<Line> lines;
    for (size_t i = 0; i < Lines_.size(); ++i) {
        const Laid_Line& line = Lines_[i];
        const int32_t top = Line_Height_ * int32_t(i);
        lines.push_back({line.Start, line.End, {line.Left, top, line.Left + line.Width, top + Line_Height_}});
    }
    return lines;
}

size_t TqUniscribe_Text_Layout::Line_Of(size_t pos) const
{
    const auto after = std::partition_point(Lines_.begin() + 1, Lines_.end(),
                                            [pos](const Laid_Line& line) { return line.Start <= pos; });
    return size_t(after - Lines_.begin()) - 1;
}

size_t TqUniscribe_Text_Layout::Next_Cursor(size_t pos) const
{
    // Always advances at least one unit; a pos at or past the end gives the text's size.
    do
        ++pos;
    while (pos < Text_.size() && !(Flags_[pos] & Cursor_Position));
    return std::min(pos, Text_.size());
}

bool TqUniscribe_Text_Layout::Is_Rtl(const Laid_Line& line, size_t pos) const
{
    // A unit without width (a joiner, a mark) runs with the unit before it.
    for (size_t at = pos; at >= line.Start && at < line.End; --at) {
        const size_t unit = at - line.Start;
        if (line.Leading[unit] != line.Trailing[unit])
            return line.Leading[unit] > line.Trailing[unit];
        // Stops before at wraps below zero when the line starts at 0.
        if (at == line.Start)
            break;
    }
    // Reached when pos is outside the line or no unit from pos back to the line's start has width.
    return Format_.Rtl;
}

TqText_Layout::Span TqUniscribe_Text_Layout::Unit_Span(const Laid_Line& line, size_t pos)
{
    const size_t unit = pos - line.Start;
    // Ordered by x, whatever the unit's direction.
    return {std::min(line.Leading[unit], line.Trailing[unit]), std::max(line.Leading[unit], line.Trailing[unit])};
}

int32_t TqUniscribe_Text_Layout::Caret_X(const Laid_Line& line, size_t pos) const
{
    // The strong caret stands on the trailing edge of the character before pos when that runs in the
    // layout's reading order, otherwise on the leading edge of the character at pos; a line's ends
    // stand for the characters beyond them.
    if (pos == line.Start)
        return Format_.Rtl ? line.Width : 0;
    // before goes back to the first unit of the character before pos.
    size_t before = pos - 1;
    while (before > line.Start && !(Flags_[before] & Cursor_Position))
        --before;
    if (Is_Rtl(line, before) == Format_.Rtl)
        return line.Trailing[pos - 1 - line.Start];
    // Only the last line reaches its End here, since Line_Of puts every other line's End on the
    // next line.
    if (pos >= line.End)
        return Format_.Rtl ? 0 : line.Width;
    return line.Leading[pos - line.Start];
}

TRect TqUniscribe_Text_Layout::Caret(size_t pos) const
{
    // Positions past the text stand at its end.
    pos = std::min(pos, Text_.size());
    const size_t index = Line_Of(pos);
    const Laid_Line& line = Lines_[index];
    const int32_t x = line.Left + Caret_X(line, pos);
    const int32_t top = Line_Height_ * int32_t(index);
    return {x, top, x, top + Line_Height_};
}

TqText_Layout::Hit TqUniscribe_Text_Layout::Position_At(int32_t x, int32_t y) const
{
    // Line_Height_ is taken as at least 1 to keep the division defined; y above the text picks the
    // first line and y below it the last.
    const size_t index = size_t(std::clamp<int64_t>(y < 0 ? 0 : y / std::max(Line_Height_, 1), 0,
                                                    int64_t(Lines_.size()) - 1));
    const Laid_Line& line = Lines_[index];
    x -= line.Left;
    // The character under x, or the outermost one on the side where x lies beyond the line.
    size_t found = SIZE_MAX, leftmost = SIZE_MAX, rightmost = SIZE_MAX;
    bool right_half = false;
    for (size_t at = line.Start; at < line.End; ++at) {
        const Span span = Unit_Span(line, at);
        if (span.Left == span.Right)
            continue;
        if (leftmost == SIZE_MAX || span.Left < Unit_Span(line, leftmost).Left)
            leftmost = at;
        if (rightmost == SIZE_MAX || span.Right > Unit_Span(line, rightmost).Right)
            rightmost = at;
        if (x >= span.Left && x < span.Right) {
            found = at;
            // Doubled in 64 bits to compare with the middle without rounding: with the span [10,
            // 20], x 15 is in the right half and 14 in the left.
            right_half = 2 * int64_t(x) >= int64_t(span.Left) + span.Right;
        }
    }
    if (found == SIZE_MAX && leftmost == SIZE_MAX)
        return {line.Start, false};
    if (found == SIZE_MAX) {
        // x over no unit: right of the line's left edge takes the rightmost unit's right half,
        // left of it the leftmost unit's left half.
        right_half = x >= 0;
        found = right_half ? rightmost : leftmost;
    }
    // Back to the first unit of the character found.
    while (found > line.Start && !(Flags_[found] & Cursor_Position))
        --found;
    // In a right-to-left unit the left half is the trailing one.
    const bool trailing = right_half != Is_Rtl(line, found);
    if (!trailing)
        return {found, false};
    const size_t after = Next_Cursor(found);
    // Past the end of a wrapped line the caret stays on that line, before its last character.
    if (after >= line.End && index + 1 < Lines_.size())
        return {found, false};
    return {after, true};
}

std::vector<size_t> TqUniscribe_Text_Layout::Positions(size_t index) const
{
    const Laid_Line& line = Lines_[index];
    std::vector<size_t> positions;
    for (size_t pos = line.Start; pos < line.End; ++pos)
        if (Flags_[pos] & Cursor_Position)
            positions.push_back(pos);
    // A line's End is the next line's Start, so only the last line lists it; empty text gives {0}.
    if (index + 1 == Lines_.size())
        positions.push_back(line.End);
    return positions;
}

TqText_Layout::Step TqUniscribe_Text_Layout::Move_Visually(size_t pos, bool rightwards) const
{
    pos = std::min(pos, Text_.size());
    const size_t index = Line_Of(pos);
    const Laid_Line& line = Lines_[index];
    // Caret x is compared, so the step follows the screen, not the logical order.
    const int32_t from = Caret_X(line, pos);
    // The nearest caret on the line in the direction of the step.
    size_t best = SIZE_MAX;
    int32_t best_x = 0;
    for (size_t candidate : Positions(index)) {
        const int32_t x = Caret_X(line, candidate);
        // Strictly beyond from in the direction of the step, and the closest such.
        if ((rightwards ? x > from : x < from) && (best == SIZE_MAX || (rightwards ? x < best_x : x > best_x)))
            best = candidate, best_x = x;
    }
    if (best != SIZE_MAX)
        return {best, Step_End::Inside};
    // Off the line's edge: to the neighbouring line on that side of the text, at its near edge.
    const bool towards_start = rightwards == Format_.Rtl;
    // Moving left in a left-to-right layout, or right in a right-to-left one, goes towards the
    // start; from the first or last line the step leaves the text at 0 or at its size.
    if (towards_start ? index == 0 : index + 1 == Lines_.size())
        return towards_start ? Step{0, Step_End::Before_Start} : Step{Text_.size(), Step_End::After_End};
    const size_t next = towards_start ? index - 1 : index + 1;
    const Laid_Line& next_line = Lines_[next];
    // best is still SIZE_MAX here, so the first position is taken, then the smallest x when
    // stepping right or the largest when stepping left.
    for (size_t candidate : Positions(next)) {
        const int32_t x = Caret_X(next_line, candidate);
        if (best == SIZE_MAX || (rightwards ? x < best_x : x > best_x))
            best = candidate, best_x = x;
    }
    return {best, Step_End::Inside};
}

std::vector<TqText_Layout::Span> TqUniscribe_Text_Layout::Selection_Spans(size_t index, size_t from, size_t to) const
{
    // A line index past the last gives no spans.
    if (index >= Lines_.size())
        return {};
    const Laid_Line& line = Lines_[index];
    std::vector<Span> pieces;
    // Only the units of [from, to) on this line count; from at or after to gives none.
    for (size_t at = std::max(from, line.Start); at < std::min(to, line.End); ++at) {
        const Span span = Unit_Span(line, at);
        if (span.Left < span.Right)
            pieces.push_back({line.Left + span.Left, line.Left + span.Right});
    }
    // The characters of one run touch each other: they make one span.
    std::sort(pieces.begin(), pieces.end(), [](const Span& a, const Span& b) { return a.Left < b.Left; });
    std::vector<Span> spans;
    for (const Span& piece : pieces) {
        // Spans that touch or overlap merge: [0, 10], [10, 20] and [30, 40] give [0, 20] and [30,
        // 40].
        if (!spans.empty() && piece.Left <= spans.back().Right)
            spans.back().Right = std::max(spans.back().Right, piece.Right);
        else
            spans.push_back(piece);
    }
    return spans;
}
