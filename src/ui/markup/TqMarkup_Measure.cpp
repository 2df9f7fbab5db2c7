/*
 * Measures markup text in one pass over its characters, without building layout items. Characters
 * collect in Word_ until a space, the end of the text, a tag or a line break ends the word. Each
 * word is then measured in the surface's current font and placed by Place, which wraps lines and
 * tracks the widest line and the total height. Tag text collects in the same buffer and is applied
 * to the surface font when ">" closes it. Measure opens a canvas scope so these font changes are
 * undone afterwards, and turns any exception into a fixed fallback size.
 */
#include "ui/markup/TqMarkup_Measure.h"

#include "ui/markup/TqMarkup_Canvas_Scope.h"
#include "ui/markup/TqPicture_Source.h"

#include <algorithm>
#include <limits>

namespace {

constexpr TSize Failed_Size{40, 16};

int32_t To_Int32(int64_t value)
{
    // Totals are kept in 64 bits and clamped into the int32 range only when they are returned.
    return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// A symbol's advance: 1.6 times its side, the side being a fraction (in tenths) of the line unit.
int64_t Symbol_Advance(int32_t line_unit, TqMarkup_Keyword symbol)
{
    const int32_t tenths = symbol == TqMarkup_Keyword::Arrow ? 6 : (symbol == TqMarkup_Keyword::Bullet ? 5 : 4);
    // The integer steps truncate: with a line unit of 17, an arrow's side is 10 and its advance
    // 16, a bullet's 8 and 12, and a square's 6 and 9.
    return int64_t(line_unit * tenths / 10) * 16 / 10;
}

}  // namespace

TSize TqMarkup_Measure::Measure(const std::u16string& text)
{
    const TqMarkup_Canvas_Scope scope(Canvas_);
    // Taken from the font saved by the scope, so </size> returns to the size the caller had set.
    Start_Font_Size_ = scope.Start_Font().Size;
    try {
        for (size_t at = 0; at < text.size(); ++at)
            Measure_Character(text, at);
    } catch (...) {
        // The scope's destructor still restores the surface when this path returns.
        return Failed_Size;
    }
    return {To_Int32(Width_), To_Int32(Height_)};
}

void TqMarkup_Measure::Measure_Character(const std::u16string& text, size_t at)
{
    const char16_t c = text[at];
    if (c == 13) {
        // A carriage return inside a tag is dropped and does not end the tag.
        if (!In_Tag_)
            Break_Line();
        return;
    }
    // Line feeds and the other control characters are no part of the text.
    if (c < 32)
        return;
    if (c == u'<') {
        if (!Word_.empty() && !In_Tag_)
            Flush_Word();
        In_Tag_ = true;
        return;
    }
    if (c == u'>') {
        // A stray ">" outside a tag is dropped and not measured.
        if (In_Tag_) {
            Process_Tag(Word_);
            Word_.clear();
            In_Tag_ = false;
        }
        return;
    }
    Word_ += c;
    // A word ends after its trailing space, so the space's width counts toward the word. The last
    // character also flushes the word, unless it falls inside an unclosed tag.
    if (!In_Tag_ && (c == u' ' || at + 1 == text.size()))
        Flush_Word();
}

void TqMarkup_Measure::Place(int64_t width, int64_t height)
{
    // With X_ at 0 the wrap moves down by a line height of 0, so the first item on a line stays
    // there even if it is wider than Max_Width_.
    if (Max_Width_ > 0 && X_ + width > Max_Width_) {
        Y_ += Line_Height_;
        Line_Height_ = 0;
        X_ = 0;
    }
    Line_Height_ = std::max(Line_Height_, height);
    X_ += width;
    Width_ = std::max(Width_, X_);
    Height_ = std::max(Height_, Y_ + Line_Height_);
}

void TqMarkup_Measure::Flush_Word()
{
    const TSize extent = Canvas_.GetTextExtentPoint32W(Word_);
    Place(extent.cx, extent.cy);
    Word_.clear();
}

int32_t TqMarkup_Measure::Line_Unit() { return Canvas_.GetTextExtentPoint32W(u"jY").cy + 1; }

void TqMarkup_Measure::Break_Line()
{
    if (!Word_.empty() && !In_Tag_)
        Flush_Word();
    // An empty line still moves down by one line unit, so a blank line between words adds height.
    Y_ += Line_Height_ >= 1 ? Line_Height_ : Line_Unit();
    Line_Height_ = 0;
    X_ = 0;
}

void TqMarkup_Measure::Process_Tag(const std::u16string& tag_text)
{
    const TqMarkup_Tag tag = Read_Markup_Tag(tag_text);
    TCanvas_Font& font = Canvas_.Font;
    // Style, size and offset are applied for every tag before the switch; each function keeps its
    // value for tags it does not handle.
    font.Style = Tag_Style(tag, font.Style);
    font.Size = Tag_Font_Size(tag, font.Size, Start_Font_Size_);
    Y_ += Tag_Down_Step(tag);
    switch (tag.Keyword) {
    case TqMarkup_Keyword::BR:
    case TqMarkup_Keyword::HR:
        Break_Line();
        if (tag.Keyword == TqMarkup_Keyword::HR)
            Y_ += 5;
        break;
    case TqMarkup_Keyword::Bullet:
    case TqMarkup_Keyword::Square:
    case TqMarkup_Keyword::Arrow:
        if (!tag.Closing) {
            X_ += Symbol_Advance(Line_Unit(), tag.Keyword);
            Width_ = std::max(Width_, X_);
        }
        break;
    case TqMarkup_Keyword::Image_Is:
        if (!tag.Closing) {
            const TqMarkup_Picture picture = Find_Markup_Picture(std::u16string(tag.Argument));
            if (const TBitmap* bitmap = picture.Get())
                Place(bitmap->Width(), bitmap->Height() + 2);
        }
        break;
    case TqMarkup_Keyword::Reset:
        // Reset clears only the style here; the font size stays as it is.
        font.Style = 0;
        break;
    default:
        break;
    }
}
