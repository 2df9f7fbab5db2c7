#pragma once
// What the surfaces' text shares on every platform: the resolution fonts are sized at, and the bounds
// that keep shaping and measuring cheap whatever text a control is given.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

inline constexpr int32_t Pixels_Per_Inch = 96;
// Points beyond this are taken as this: no caption needs more, and glyphs that large cost memory.
inline constexpr int32_t Max_Points = 1000;
// Longer text is shaped in pieces of at most this many UTF-16 units, so that every piece is small
// enough to be kept in a cache (and Pango's 32-bit positions never overflow).
inline constexpr size_t Max_Piece = 256;
// The widest extent reported, whatever the length of the text.
inline constexpr int64_t Max_Extent = int64_t(1) << 30;

// Whole pixels for a size in points, as the Windows font mapper rounds them.
inline int Pixel_Size(int32_t points)
{
    const int32_t clamped = std::clamp(points, 1, Max_Points);
    return (clamped * Pixels_Per_Inch + 36) / 72;
}

// The length of the next piece of text: at most Max_Piece units, never ending between the two halves
// of a surrogate pair.
inline size_t Piece_Length(std::u16string_view text)
{
    if (text.size() <= Max_Piece)
        return text.size();
    const char16_t last = text[Max_Piece - 1];
    return last >= 0xD800 && last <= 0xDBFF ? Max_Piece - 1 : Max_Piece;
}

// Where text of size starts in room from start: at the far end or in the middle when flags say so
// (DT_RIGHT, DT_CENTER across; DT_BOTTOM, DT_VCENTER down).
inline int Aligned(int start, int room, int size, uint32_t flags, uint32_t far_flag, uint32_t middle_flag)
{
    if (flags & far_flag)
        return start + room - size;
    if (flags & middle_flag)
        return start + (room - size) / 2;
    return start;
}
