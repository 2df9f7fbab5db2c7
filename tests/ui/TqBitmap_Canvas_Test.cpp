// The platform's bitmap canvas on real pixels: exact 1-pixel lines and fills, outlines, shapes,
// bitmaps blended, stretched and clipped with the alpha of what was drawn, the reading order of text
// and how its edges are smoothed.

#include "Ui_Test_Support.h"

#include "ui/surface/TqBitmap_Canvas.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

constexpr uint32_t White = 0xFFFFFF;
constexpr uint32_t Red = 0x0000FF;
constexpr uint32_t Blue = 0xFF0000;

uint32_t Alpha_At(const TBitmap& bitmap, int x, int y) { return bitmap.Pixel(x, y) >> 24; }

class Bitmap_Canvas : public testing::Test {
protected:
    void SetUp() override { Pin_Test_Fonts(); }

    // Runs draw on a fresh bitmap filled with argb and returns the pixels.
    template <typename Draw> TBitmap Drawn(int width, int height, Draw draw, uint32_t argb = TBitmap::Opaque(White))
    {
        TBitmap bitmap(width, height, argb);
        {
            TqBitmap_Canvas canvas(bitmap);
            draw(canvas);
        }
        return bitmap;
    }
};

TEST_F(Bitmap_Canvas, OnePixelLinesCoverWholePixelsAndLeaveOutTheEndPoint)
{
    const TBitmap bitmap = Drawn(20, 20, [](TCanvas& canvas) {
        canvas.Pen.Color = Red;
        canvas.MoveTo(2, 5);
        canvas.LineTo(10, 5);
        canvas.MoveTo(15, 2);
        canvas.LineTo(15, 12);
        canvas.MoveTo(0, 19);
        canvas.LineTo(19, 0);
    });
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(Bgr_At(bitmap, x, 5), (x >= 2 && x < 10) || x == 14 || x == 15 ? Red : White) << x;
    for (int y = 0; y < 20; ++y)
        EXPECT_EQ(Bgr_At(bitmap, 15, y), y >= 2 && y < 12 ? Red : White) << y;
    Expect_Pixels(bitmap, {{2, 4, White}, {2, 6, White}, {0, 19, Red}, {19, 0, White}});
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            EXPECT_TRUE(Bgr_At(bitmap, x, y) == Red || Bgr_At(bitmap, x, y) == White) << x << "," << y;
            EXPECT_EQ(Alpha_At(bitmap, x, y), 255u) << x << "," << y;
        }
}

TEST_F(Bitmap_Canvas, FillsAndRectanglesUseTheBrushAndSkipItWhenClear)
{
    const TBitmap bitmap = Drawn(40, 12, [](TCanvas& canvas) {
        canvas.Brush.Set_Color(Blue);
        canvas.FillRect({1, 1, 4, 3});
        canvas.Brush.Style = bsClear;
        canvas.FillRect({5, 1, 9, 9});
        canvas.Pen.Color = Red;
        canvas.Rectangle(10, 0, 15, 5);
        canvas.Brush.Set_Color(Blue);
        canvas.Rectangle(20, 0, 25, 5);
    });
    EXPECT_EQ(Ink_Box(bitmap, White), (TRect{1, 0, 25, 5}));
    Expect_Pixels(bitmap, {{1, 1, Blue}, {3, 2, Blue}, {4, 2, White}, {6, 5, White}});
    // Outline on the first and last row and column inside the corners; clear brush leaves the inside.
    Expect_Pixels(bitmap, {{10, 0, Red}, {14, 4, Red}, {12, 2, White}, {15, 2, White}, {22, 2, Blue}, {24, 2, Red}});
}

TEST_F(Bitmap_Canvas, EllipsesAndPolygonsStayInsideTheirCorners)
{
    const TBitmap bitmap = Drawn(40, 20, [](TCanvas& canvas) {
        canvas.Pen.Color = Red;
        canvas.Brush.Set_Color(Red);
        canvas.Ellipse(2, 2, 12, 12);
        const TPoint arrow[] = {{20, 2}, {30, 7}, {20, 12}};
        canvas.Polygon(arrow);
    });
    Expect_Pixels(bitmap, {{7, 7, Red}, {22, 7, Red}, {2, 2, White}, {29, 3, White}});
    const TRect ink = Ink_Box(bitmap, White);
    EXPECT_GE(ink.Left, 2);
    EXPECT_GE(ink.Top, 2);
    EXPECT_LE(ink.Right, 31);
    EXPECT_LE(ink.Bottom, 13);
}

TEST_F(Bitmap_Canvas, BitmapsAreDrawnBlendedStretchedAndClipped)
{
    TBitmap picture = Solid_Bitmap(2, 2, Blue);
    picture.Set_Pixel(1, 1, 0x80800000);  // half-transparent red, premultiplied
    picture.Set_Pixel(0, 1, 0);
    const TBitmap bitmap = Drawn(30, 20, [&](TCanvas& canvas) {
        TqPicture_Target& target = canvas;
        target.Draw_Bitmap(3, 4, picture);
        canvas.StretchDraw({10, 0, 18, 8}, Solid_Bitmap(2, 2, Red));
        canvas.Push_Clip({20, 0, 25, 20});
        canvas.Push_Clip({0, 10, 30, 12});
        canvas.Brush.Set_Color(Blue);
        canvas.FillRect({0, 0, 30, 20});
        canvas.Pop_Clip();
        canvas.Brush.Set_Color(Red);
        canvas.FillRect({0, 15, 30, 16});
        canvas.Pop_Clip();
        canvas.Pop_Clip();  // one too many: nothing to pop
        canvas.FillRect({29, 19, 30, 20});
    });
    Expect_Pixels(bitmap, {{3, 4, Blue}, {4, 5, 0x7F7FFFu}, {3, 5, White}, {5, 4, White}});
    EXPECT_EQ(Alpha_At(bitmap, 4, 5), 255u);
    for (int x = 10; x < 18; ++x)
        EXPECT_EQ(Bgr_At(bitmap, x, 7), Red) << x;
    EXPECT_EQ(Bgr_At(bitmap, 18, 7), White);
    // The inner clip is the intersection of both; popping it returns to the outer one.
    Expect_Pixels(bitmap, {{20, 10, Blue}, {20, 9, White}, {19, 10, White}, {24, 15, Red}, {25, 15, White},
                           {29, 19, Red}});

    // On a clear bitmap the blend keeps the picture's own alpha.
    const TBitmap clear = Drawn(4, 4, [&](TCanvas& canvas) { canvas.Draw(0, 0, picture); }, 0);
    EXPECT_EQ(clear.Pixel(1, 1), 0x80800000u);
    EXPECT_EQ(clear.Pixel(0, 1), 0u);
    EXPECT_EQ(clear.Pixel(0, 0), TBitmap::Opaque(Blue));
    // A picture partly off the bitmap shows the part that is on it.
    const TBitmap shifted = Drawn(4, 4, [&](TCanvas& canvas) { canvas.Draw(-1, -1, picture); }, 0);
    EXPECT_EQ(shifted.Pixel(0, 0), 0x80800000u);
    EXPECT_EQ(shifted.Pixel(1, 0), 0u);
    EXPECT_EQ(shifted.Pixel(0, 1), 0u);
}

TEST_F(Bitmap_Canvas, RightToLeftReadingMirrorsBracketsAndPutsNeutralsOnTheLeft)
{
    auto draw = [&](std::u16string_view text, uint32_t flags) {
        return Drawn(60, 24, [&](TCanvas& canvas) { canvas.DrawTextW(text, {4, 0, 60, 24}, flags); });
    };
    EXPECT_EQ(draw(u"(", DT_RTLREADING), draw(u")", 0));
    EXPECT_NE(draw(u"(", 0), draw(u")", 0));
    // "x!" read right to left shows the mark before the letter, like "!x" read left to right.
    EXPECT_EQ(draw(u"x!", DT_RTLREADING), draw(u"!x", 0));
    // A Hebrew word is shaped in its own order whichever reading order the run has.
    EXPECT_EQ(draw(u"שלום", DT_RTLREADING), draw(u"שלום", 0));
}

TEST_F(Bitmap_Canvas, FontQualityChoosesHowGlyphEdgesAreSmoothed)
{
    auto kinds = [&](uint8_t quality) {
        return Edge_Kinds(Drawn(80, 24, [&](TCanvas& canvas) {
            canvas.Font.Quality = quality;
            canvas.DrawTextW(u"Wave", {2, 0, 80, 24}, DT_BOTTOM);
        }));
    };
    EXPECT_EQ(kinds(qe_Non_Antialiased_Quality), std::set<std::string>{});
    EXPECT_EQ(kinds(qe_Antialiased_Quality), std::set<std::string>{"grey"});
    // Sub-pixel edges where the system renders them (cairo's are checked beside it); Wine's FreeType
    // smooths clear-type in grey, so here only the smoothing itself is certain.
    EXPECT_FALSE(kinds(qe_ClearType_Quality).empty());
}

}  // namespace
