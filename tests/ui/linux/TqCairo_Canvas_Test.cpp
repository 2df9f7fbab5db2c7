// What the cairo + Pango surface does beyond every bitmap canvas (TqBitmap_Canvas_Test): smoothed
// polygons kept in the shape cache, text placement, reading order and glyph smoothing.

#include "ui/Ui_Test_Support.h"

#include "ui/surface/cairo/TqCairo_Canvas.h"
#include "ui/surface/cairo/TqPango_Text.h"
#include "ui/surface/TqRecording_Canvas.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

constexpr uint32_t White = 0xFFFFFF;
constexpr uint32_t Red = 0x0000FF;
constexpr uint32_t Blue = 0xFF0000;

class Cairo_Canvas : public testing::Test {
protected:
    void SetUp() override { Pin_Test_Fonts(); }

    // Runs draw on a fresh white bitmap and returns the pixels.
    template <typename Draw> TBitmap Drawn(int width, int height, Draw draw)
    {
        TBitmap bitmap = Solid_Bitmap(width, height, White);
        {
            TqCairo_Canvas canvas(bitmap);
            draw(canvas);
        }
        return bitmap;
    }
};

TEST_F(Cairo_Canvas, PolygonsDrawnAgainFromTheShapeCacheHaveTheDirectlyDrawnPixels)
{
    // A smoothed outline with a dashed pen; the same outline with a repeated corner is too long to be kept,
    // so it is drawn directly.
    std::vector<TPoint> kept = {{4, 3}, {30, 5}, {37, 20}, {21, 33}, {6, 26}};
    std::vector<TPoint> direct = kept;
    direct.insert(direct.end(), 70, kept.back());
    const auto outline = [](std::vector<TPoint> points, TColor brush, int width) {
        return [points, brush, width](TCanvas& c) {
            c.Pen = TCanvas_Pen{Blue, width, width == 1 ? psDash : psSolid};
            c.Brush.Set_Color(brush);
            c.Polygon(points);
        };
    };
    for (int width : {1, 4}) {
        SCOPED_TRACE(width);
        const TBitmap first = Drawn(44, 40, outline(kept, Red, width));
        EXPECT_EQ(Drawn(44, 40, outline(kept, Red, width)), first);
        EXPECT_EQ(Drawn(44, 40, outline(direct, Red, width)), first);
        // Another brush is another picture; moved, the picture moves with the shape.
        EXPECT_EQ(Bgr_At(Drawn(44, 40, outline(kept, 0x00FF00, width)), 20, 18), 0x00FF00u);
        std::vector<TPoint> moved = kept;
        for (TPoint& point : moved)
            point.X += 3;
        TBitmap shifted = Drawn(44, 40, outline(moved, Red, width));
        shifted.Crop(3, 0, 41, 40);
        TBitmap expected = first;
        expected.Crop(0, 0, 41, 40);
        EXPECT_EQ(shifted, expected);
    }
    // A clip cuts the kept picture as it cuts a drawing.
    const TBitmap clipped = Drawn(44, 40, [&](TCanvas& c) {
        c.Push_Clip({0, 0, 20, 40});
        outline(kept, Red, 1)(c);
        c.Pop_Clip();
    });
    Expect_Pixels(clipped, {{15, 18, Red}, {25, 18, White}});
}

TEST_F(Cairo_Canvas, TextIsMeasuredByFontAndDrawnOnTheBottomOfItsBoxClippedToIt)
{
    TBitmap scratch(1, 1);
    TqCairo_Canvas canvas(scratch);
    const TSize plain = canvas.GetTextExtentPoint32W(u"Hello");
    EXPECT_GT(plain.cx, 20);
    EXPECT_GT(plain.cy, 10);
    EXPECT_EQ(canvas.GetTextExtentPoint32W(u""), (TSize{0, 0}));
    // "&" is an ordinary character, not a mnemonic prefix that would vanish.
    EXPECT_GT(canvas.GetTextExtentPoint32W(u"a&b").cx, canvas.GetTextExtentPoint32W(u"ab").cx);
    // Nor does a NUL end the text.
    EXPECT_GT(canvas.GetTextExtentPoint32W(std::u16string(u"ab\0cd", 5)).cx, canvas.GetTextExtentPoint32W(u"ab").cx);
    canvas.Font.Style = fsBold;
    EXPECT_GT(canvas.GetTextExtentPoint32W(u"Hello").cx, plain.cx);
    canvas.Font.Style = 0;
    canvas.Font.Size = 20;
    EXPECT_GT(canvas.GetTextExtentPoint32W(u"Hello").cy, plain.cy);

    auto drawn = [&](const TRect& box) {
        return Drawn(100, 60, [&](TCanvas& text) {
            text.Font.Color = Red;
            text.DrawTextW(u"Hello", box, DT_SINGLELINE | DT_BOTTOM | DT_NOPREFIX);
        });
    };
    // On the bottom of its box: the line's top is plain.cy above the box's bottom.
    const TRect placed = Ink_Box(drawn({10, 5, 100, 55}), White);
    EXPECT_GE(placed.Left, 10);
    EXPECT_LE(placed.Right, 10 + plain.cx + 1);
    EXPECT_GE(placed.Top, 55 - plain.cy);
    EXPECT_LE(placed.Bottom, 55);
    EXPECT_GT(placed.Bottom, 55 - plain.cy / 2);
    const TRect clipped = Ink_Box(drawn({0, 0, 8, 20}), White);
    EXPECT_FALSE(clipped.Empty());
    EXPECT_LE(clipped.Right, 8);
}

TEST_F(Cairo_Canvas, LongTextIsMeasuredBeyondPangosRangeAndEmptyBitmapsTakeNoDrawing)
{
    TBitmap empty;
    TqCairo_Canvas canvas(empty);
    canvas.Font.Size = 144;
    // Eleven million pixels: past the two million where Pango's own positions overflow.
    const TSize letter = canvas.GetTextExtentPoint32W(u"a");
    const TSize word = canvas.GetTextExtentPoint32W(std::u16string(100000, u'a'));
    EXPECT_EQ(word.cx, 100000 * letter.cx);
    EXPECT_EQ(word.cy, letter.cy);
    canvas.DrawTextW(std::u16string(100000, u'a'), {0, 0, 50, 50}, DT_RTLREADING);
    canvas.Ellipse(0, 0, 10, 10);
    EXPECT_TRUE(empty.Empty());
}

TEST_F(Cairo_Canvas, ClearTypeSmoothsWithColouredFringes)
{
    const TBitmap bitmap = Drawn(80, 24, [&](TCanvas& canvas) {
        canvas.Font.Quality = qe_ClearType_Quality;
        canvas.DrawTextW(u"Wave", {2, 0, 80, 24}, DT_BOTTOM);
    });
    EXPECT_TRUE(Edge_Kinds(bitmap).count("coloured"));
}

TEST_F(Cairo_Canvas, RecordingSurfaceRecordsSettingsAndForwardsToARealOne)
{
    TBitmap bitmap = Solid_Bitmap(40, 20, White);
    TqCairo_Canvas real(bitmap);
    TqRecording_Canvas recording(&real);
    recording.Font.Size = 12;
    recording.Pen.Color = Red;
    recording.MoveTo(0, 3);
    recording.LineTo(40, 3);
    recording.Brush.Set_Color(Blue);
    recording.FillRect({0, 10, 5, 12});
    const TSize extent = recording.GetTextExtentPoint32W(u"abc");
    real.Flush();

    EXPECT_EQ(extent, real.GetTextExtentPoint32W(u"abc"));
    ASSERT_EQ(recording.Records.size(), 3u);
    EXPECT_EQ(recording.Records[0].Op, TqCanvas_Op::Line);
    EXPECT_EQ(recording.Records[0].Points, (std::vector<TPoint>{{0, 3}, {40, 3}}));
    EXPECT_EQ(recording.Records[1].Brush.Color, Blue);
    EXPECT_EQ(recording.Records[2].Font.Size, 12);
    Expect_Pixels(bitmap, {{39, 3, Red}, {4, 11, Blue}});
}

TEST(Pango_Text, PinningRefusesAFontFileThatCannotBeRead)
{
    EXPECT_FALSE(TqPango_Text::Instance().Pin_Fonts({"/nonexistent/font.ttf"}));
}

}  // namespace
