/*
 * Reads the inside of a markup tag and turns tags into font style, font size, vertical offset and
 * colour values. Read_Markup_Tag tests the text against an ordered keyword table and splits off a
 * closing mark and, for keywords ending in "=", the argument. The other functions take that result
 * and the current value and return the new value, keeping it unchanged for tags they do not handle
 * and for numbers out of range. The argument view points into the text passed in, so that text
 * must outlive the tag.
 */
#include "ui/markup/Markup_Tag.h"

#include "platform/Numbers.h"
#include "platform/Text.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {

struct Keyword_Text {
    std::u16string_view Text;
    TqMarkup_Keyword Keyword;
};

// In the order in which they are tested: the first match wins.
constexpr Keyword_Text Keywords[] = {
    {u"BR", TqMarkup_Keyword::BR},
    {u"HR", TqMarkup_Keyword::HR},
    {u"B", TqMarkup_Keyword::B},
    {u"I", TqMarkup_Keyword::I},
    {u"U", TqMarkup_Keyword::U},
    {u"S", TqMarkup_Keyword::S},
    {u"Size=", TqMarkup_Keyword::Size_Is},
    {u"Size", TqMarkup_Keyword::Size},
    {u"DiffSize=", TqMarkup_Keyword::DiffSize_Is},
    {u"Color=", TqMarkup_Keyword::Color_Is},
    {u"BackColor=", TqMarkup_Keyword::BackColor_Is},
    {u"Color", TqMarkup_Keyword::Color},
    {u"BackColor", TqMarkup_Keyword::BackColor},
    {u"Down=", TqMarkup_Keyword::Down_Is},
    {u"Bullet", TqMarkup_Keyword::Bullet},
    {u"Arrow", TqMarkup_Keyword::Arrow},
    {u"Square", TqMarkup_Keyword::Square},
    {u"Image=", TqMarkup_Keyword::Image_Is},
    {u"Reset", TqMarkup_Keyword::Reset},
    {u"RtL", TqMarkup_Keyword::RtL},
    {u"LtR", TqMarkup_Keyword::LtR},
};

struct Named_Color {
    std::u16string_view Name;
    TColor Color;
};

// Values are in 0xBBGGRR order, like Hex_Color's result: red is 0x0000FF.
constexpr Named_Color Color_Names[] = {
    {u"black", 0x000000},  {u"white", 0xFFFFFF}, {u"red", 0x0000FF},    {u"yellow", 0x00FFFF},
    {u"silver", 0xC0C0C0}, {u"blue", 0xFF0000},  {u"gray", 0x808080},   {u"lime", 0x00FF00},
    {u"maroon", 0x000080}, {u"green", 0x008000}, {u"navy", 0x800000},   {u"olive", 0x008080},
    {u"purple", 0x800080}, {u"teal", 0x808000},  {u"fuchsia", 0xFF00FF}, {u"aqua", 0xFFFF00},
};

constexpr size_t Max_Color_Argument = 10;
// Numbers of size and offset tags are read from their first five characters.
constexpr size_t Max_Number_Argument = 5;
// A <Down=n> offset beyond plus or minus this is ignored, not clamped.
constexpr int64_t Max_Down_Step = 200;

int Hex_Digit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    // Letters count in either case: 'B' and 'b' are both 11.
    c = Ascii_Lower(c);
    return c >= u'a' && c <= u'f' ? c - u'a' + 10 : -1;
}

// #RRGGBB as 0xBBGGRR; black when a digit is not hexadecimal.
TColor Hex_Color(std::u16string_view digits)
{
    uint32_t rgb = 0;
    for (char16_t c : digits) {
        const int digit = Hex_Digit(c);
        // One digit that is not hexadecimal makes the whole colour black.
        if (digit < 0)
            return 0;
        rgb = rgb << 4 | uint32_t(digit);
    }
    // "FF8000" builds rgb 0xFF8000; swapping the outer bytes gives 0x0080FF.
    return (rgb & 0xFF) << 16 | (rgb & 0xFF00) | rgb >> 16;
}

}  // namespace

TqMarkup_Tag Read_Markup_Tag(std::u16string_view text)
{
    TqMarkup_Tag tag;
    // The length is checked before anything else, so an over-long tag is None even if it starts
    // with a keyword.
    if (text.size() > Max_Markup_Tag_Length)
        return tag;
    // Either slash closes the tag: "/b" and "\b" both give a closing B.
    if (!text.empty() && (text[0] == u'/' || text[0] == u'\\')) {
        tag.Closing = true;
        text.remove_prefix(1);
    }
    for (const Keyword_Text& keyword : Keywords) {
        // Keywords ending in "=" match as a prefix, the others only as the whole text. "size=12"
        // gives Size_Is with argument "12", "size" gives Size, and "sizes" matches nothing.
        const bool takes_argument = keyword.Text.back() == u'=';
        const bool matches = takes_argument
                                 ? text.size() >= keyword.Text.size() && Same_Text(text.substr(0, keyword.Text.size()), keyword.Text)
                                 : Same_Text(text, keyword.Text);
        if (matches) {
            tag.Keyword = keyword.Keyword;
            if (takes_argument)
                tag.Argument = text.substr(keyword.Text.size());
            return tag;
        }
    }
    // Unknown text leaves the keyword as None; Closing may still be set, as it is for a bare "/".
    return tag;
}

int64_t Tag_Number(std::u16string_view argument, size_t max_length)
{
    // Only the first max_length characters count: with a limit of 5, "123456" passes on only
    // "12345".
    return Lenient_Integer(argument.substr(0, max_length));
}

TFontStyles Tag_Style(const TqMarkup_Tag& tag, TFontStyles style)
{
    static constexpr std::pair<TqMarkup_Keyword, TFontStyles> Styles[] = {
        {TqMarkup_Keyword::B, fsBold},
        {TqMarkup_Keyword::I, fsItalic},
        {TqMarkup_Keyword::U, fsUnderline},
        {TqMarkup_Keyword::S, fsStrikeOut},
    };
    for (const auto& [keyword, bit] : Styles)
        if (tag.Keyword == keyword)
            return tag.Closing ? style & ~bit : style | bit;
    return style;
}

int32_t Tag_Font_Size(const TqMarkup_Tag& tag, int32_t size, int32_t start_size)
{
    // A closing </size> returns to start_size, but the closing forms of Size= and DiffSize= change
    // nothing.
    if (tag.Keyword == TqMarkup_Keyword::Size && tag.Closing)
        return start_size;
    if (tag.Closing || (tag.Keyword != TqMarkup_Keyword::Size_Is && tag.Keyword != TqMarkup_Keyword::DiffSize_Is))
        return size;
    const int64_t number = Tag_Number(tag.Argument, Max_Number_Argument);
    if (tag.Keyword == TqMarkup_Keyword::Size_Is)
        return number >= Min_Markup_Font_Size && number <= Max_Markup_Font_Size ? int32_t(number) : size;
    if (number < -Max_Markup_Font_Size || number > Max_Markup_Font_Size)
        return size;
    // The sum is clamped: size 10 with <DiffSize=-8> gives 6, not 2, while <DiffSize=200> is out
    // of range and leaves 10.
    return int32_t(std::clamp<int64_t>(size + number, Min_Markup_Font_Size, Max_Markup_Font_Size));
}

int32_t Tag_Down_Step(const TqMarkup_Tag& tag)
{
    if (tag.Keyword != TqMarkup_Keyword::Down_Is || tag.Closing)
        return 0;
    const int64_t step = Tag_Number(tag.Argument, Max_Number_Argument);
    return step >= -Max_Down_Step && step <= Max_Down_Step ? int32_t(step) : 0;
}

TColor Markup_Color(std::u16string_view argument)
{
    argument = argument.substr(0, Max_Color_Argument);
    // The cut to 10 characters comes first, so "#FF8000" is read as hex, but "#FF8000FF" is 9
    // characters long and goes on to the name and number checks.
    if (argument.size() == 7 && argument[0] == u'#')
        return Hex_Color(argument.substr(1));
    const std::u16string lower = Lower_Text(argument);
    for (const Named_Color& named : Color_Names)
        if (lower == named.Name)
            return named.Color;
    // A number of 10 or less, negatives included, gives black.
    const int64_t value = Lenient_Integer(argument);
    // Colours are 24-bit: a larger number keeps its low three bytes.
    return value > 10 ? TColor(value & 0xFFFFFF) : 0;
}
