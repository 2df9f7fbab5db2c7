#pragma once
// The skin: fonts, sizes and colours that every control of the framework reads. Plain values of
// the process; the program changes the scroll-bar size at start-up, and the thin-font switch turns
// the font quality from ClearType to plain anti-aliasing.

#include "platform/Types.h"
#include "ui/surface/TCanvas.h"

#include <cstdint>

inline uint8_t Skin_Font_Quality = qe_ClearType_Quality;
inline uint8_t Skin_Font_Size = 10;
inline uint8_t Skin_Caption_Font_Size = 10;
inline uint8_t Skin_Title_Font_Size = 14;
inline uint8_t Skin_Fixed_Font_Size = 10;
inline uint16_t Skin_Pixels_Per_Inch = 96;
inline uint8_t Skin_Scroll_Size = 20;
inline TColor Skin_Selection_Color = 0xC4FFFF;
inline TColor Skin_Focus_Color = 0xFFFFC1;
inline TColor Skin_Bar_Color = 0xAF8F3A;
inline TColor Skin_Bar_Line_Color = 0xC7A754;
inline TColor Skin_Bar_Text_Color = 0xFFFFFF;
inline TColor Skin_Frame_Color = 0x695623;

// Faces of controls on the standard (grey) skin and on the white skin.
inline constexpr TColor Skin_Face_Color = 0xE2E2E2;
inline constexpr TColor Skin_White_Face_Color = 0xFFFFFF;

// The face of a control on the white skin or on the standard one.
constexpr TColor Skin_Face(bool White_Skin)
{
    return White_Skin ? Skin_White_Face_Color : Skin_Face_Color;
}

// The thin-font switch ("thinfont" on the command line): anti-aliased instead of ClearType fonts.
void Apply_Thin_Font_Switch();

// A font size in points at the skin's resolution, for a surface that works at 96 pixels per inch.
int32_t Skin_Font_Points(int32_t size);
