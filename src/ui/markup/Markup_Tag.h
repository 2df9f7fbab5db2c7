#pragma once
// Reading one markup tag (the text between "<" and ">"): its keyword, whether it is a closing tag,
// and its argument; numbers and colours of arguments. Shared by the drawing and the measuring pass.

#include "platform/Types.h"
#include "ui/surface/TCanvas.h"

#include <cstdint>
#include <string_view>

enum class TqMarkup_Keyword : uint8_t {
    None,
    BR,
    HR,
    B,
    I,
    U,
    S,
    Size_Is,
    Size,
    DiffSize_Is,
    Color_Is,
    BackColor_Is,
    Color,
    BackColor,
    Down_Is,
    Bullet,
    Arrow,
    Square,
    Image_Is,
    Reset,
    RtL,
    LtR,
};

struct TqMarkup_Tag {
    TqMarkup_Keyword Keyword = TqMarkup_Keyword::None;
    bool Closing = false;
    // The text after "=" for the keywords that end in "=".
    std::u16string_view Argument;
};

// Font sizes that <size=n> accepts and that <DiffSize=n> may reach.
inline constexpr int32_t Min_Markup_Font_Size = 6;
inline constexpr int32_t Max_Markup_Font_Size = 144;
// A tag longer than this (a path of 4096 characters and its keyword) matches nothing: cutting it short
// could turn it into another, valid tag.
inline constexpr size_t Max_Markup_Tag_Length = 4096 + 16;
// The colour that means "no background".
inline constexpr TColor No_Background = 0xFFFFFF;

// The first keyword, in the fixed order of testing, that matches the tag text; a leading "/" or "\"
// makes a closing tag. Keywords are compared without ASCII case. Over-long tags match nothing.
TqMarkup_Tag Read_Markup_Tag(std::u16string_view text);
// The lenient integer of the first max_length characters of a tag's argument.
int64_t Tag_Number(std::u16string_view argument, size_t max_length);
// The style after a tag: <b>, <i>, <u> and <s> add their style, their closing forms remove it.
TFontStyles Tag_Style(const TqMarkup_Tag& tag, TFontStyles style);
// The font size after a tag: <size=n> sets 6..144 (other values leave it), </size> returns to
// start_size, <DiffSize=n> adds -144..144 with the sum held to 6..144 so that no series of tags
// reaches zero or below.
int32_t Tag_Font_Size(const TqMarkup_Tag& tag, int32_t size, int32_t start_size);
// What a <Down=n> tag adds to the vertical offset (-200..200; other values add nothing); 0 for any
// other tag.
int32_t Tag_Down_Step(const TqMarkup_Tag& tag);
// The colour of a color= or BackColor= argument (its first 10 characters): #RRGGBB, one of sixteen
// names, or a number above 10 taken as the colour itself; black otherwise.
TColor Markup_Color(std::u16string_view argument);
