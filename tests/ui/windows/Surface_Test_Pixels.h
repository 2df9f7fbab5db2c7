#pragma once
// What the tests of the GDI surface share: the pinned fonts and bitmap inspection. (The user-interface
// tests' own support draws its gallery with cairo, which the Windows build does not have.)

#include "platform/TBitmap.h"
#include "ui/surface/Geometry.h"
#include "ui/surface/Surface_Fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

// The fonts of scripts/setup.sh, reached on drive Z: under Wine.
inline void Pin_Surface_Test_Fonts()
{
    static const bool pinned = Pin_Surface_Fonts({
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf",
        "/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf",
        "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
    });
    ASSERT_TRUE(pinned) << "the fonts of scripts/setup.sh are missing";
}

inline TBitmap Solid_Bitmap(int width, int height, uint32_t bgr)
{
    return TBitmap(width, height, TBitmap::Opaque(bgr));
}

// The 0x00BBGGRR colour of a pixel, without its alpha.
inline uint32_t Bgr_At(const TBitmap& bitmap, int x, int y)
{
    const uint32_t argb = bitmap.Pixel(x, y);
    return (argb & 0xFF) << 16 | (argb & 0xFF00) | (argb >> 16 & 0xFF);
}

inline uint32_t Alpha_At(const TBitmap& bitmap, int x, int y) { return bitmap.Pixel(x, y) >> 24; }

struct Expected_Pixel {
    int X, Y;
    uint32_t Bgr;
};
inline void Expect_Pixels(const TBitmap& bitmap, std::initializer_list<Expected_Pixel> pixels)
{
    for (const Expected_Pixel& pixel : pixels)
        EXPECT_EQ(Bgr_At(bitmap, pixel.X, pixel.Y), pixel.Bgr) << "at " << pixel.X << "," << pixel.Y;
}

// The smallest rectangle holding every pixel that differs from background; empty when none does.
inline TRect Ink_Box(const TBitmap& bitmap, uint32_t background_bgr)
{
    TRect box{bitmap.Width(), bitmap.Height(), 0, 0};
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            if (bitmap.Pixel(x, y) != TBitmap::Opaque(background_bgr))
                box = {std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1),
                       std::max(box.Bottom, y + 1)};
    return box.Empty() ? TRect{} : box;
}
