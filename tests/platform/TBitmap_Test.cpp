/*
 * Tests TBitmap's size limits and colour conversion, and how Centre_Crop picks a middle span.
 * Coordinates stores y << 16 | x in each pixel, so after a crop a pixel's value tells where it
 * came from.
 */
#include "platform/Centre_Crop.h"
#include "platform/TBitmap.h"

#include <gtest/gtest.h>

namespace {

// A bitmap whose every pixel holds its own coordinates, so a crop shows which part it kept.
TBitmap Coordinates(int width, int height)
{
    TBitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.Set_Pixel(x, y, uint32_t(y << 16 | x));
    return bitmap;
}

TEST(TBitmap, RefusesSizesBeyondTheLimitsAndStaysEmpty)
{
    TBitmap bitmap(4, 4);
    // A refused size leaves the bitmap empty rather than at its old 4 by 4.
    EXPECT_FALSE(bitmap.SetSize(65536, 1));
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_FALSE(bitmap.SetSize(65535, 65535));
    EXPECT_FALSE(bitmap.SetSize(-1, 3));
    // The third argument fills every pixel. Reading outside the 3 by 2 area gives 0.
    EXPECT_TRUE(bitmap.SetSize(3, 2, 7));
    EXPECT_EQ(bitmap.Pixel(2, 1), 7u);
    EXPECT_EQ(bitmap.Pixel(3, 1), 0u);
}

TEST(TBitmap, OpaqueTurnsRedInTheLowByteIntoArgb)
{
    // Alpha becomes 0xFF, the low byte 0x01 moves to bits 16 to 23, and the high byte 0xFF drops
    // to the low byte.
    EXPECT_EQ(TBitmap::Opaque(0x00FF8001), 0xFF0180FFu);
}

TEST(Centre_Crop, KeepsTheMiddleOnlyForLimitsOfSevenOrMore)
{
    struct Case { int size, limit, start, length; };
    // Start is (size - limit) / 2: 32 to 20 gives 6, 33 to 20 gives 6, and 32 to 7 gives 12. A
    // limit below 7, or one at or above the size, keeps everything.
    for (const Case& c : {Case{32, 20, 6, 20}, Case{33, 20, 6, 20}, Case{32, 5, 0, 32}, Case{32, 7, 12, 7},
                          Case{32, 32, 0, 32}, Case{10, 40, 0, 10}, Case{8, 7, 0, 7}}) {
        const TqCrop_Span span = Centre_Crop_Span(c.size, c.limit);
        EXPECT_EQ(span.Start, c.start) << c.size << " to " << c.limit;
        EXPECT_EQ(span.Length, c.length) << c.size << " to " << c.limit;
    }
    TBitmap picture = Coordinates(32, 32);
    // The width is cut to 20 from x = 6. The height limit of 40 exceeds 32, so the height is
    // untouched and the last pixel came from x = 25.
    Centre_Crop(picture, 20, 40);
    ASSERT_EQ(picture.Width(), 20);
    ASSERT_EQ(picture.Height(), 32);
    EXPECT_EQ(picture.Pixel(0, 0), 6u);
    EXPECT_EQ(picture.Pixel(19, 31), uint32_t(31 << 16 | 25));
}

} // namespace
