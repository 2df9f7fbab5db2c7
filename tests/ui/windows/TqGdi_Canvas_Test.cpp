// What the GDI + Uniscribe surface does beyond every bitmap canvas (TqBitmap_Canvas_Test), under Wine:
// wide and dashed pens, the alpha of what GDI draws, and text placement, reading order, fallback and
// glyph smoothing.

#include "Ui_Test_Support.h"

#include "ui/surface/Surface_Fonts.h"
#include "ui/surface/gdi/TqGdi_Canvas.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

uint32_t Alpha_At(const TBitmap& bitmap, int x, int y) { return bitmap.Pixel(x, y) >> 24; }

constexpr uint32_t White = 0xFFFFFF;
constexpr uint32_t Red = 0x0000FF;
constexpr uint32_t Blue = 0xFF0000;

class Gdi_Canvas : public testing::Test {
protected:
    void SetUp() override { Pin_Test_Fonts(); }

    // Runs draw on a fresh bitmap filled with argb and returns the pixels.
    template <typename Draw> TBitmap Drawn(int width, int height, Draw draw, uint32_t argb = TBitmap::Opaque(White))
    {
        TBitmap bitmap(width, height, argb);
        {
            TqGdi_Canvas canvas(bitmap);
            draw(canvas);
        }
        return bitmap;
    }

    // Black text on white, drawn into box on a 120 x 40 bitmap; the box of its ink.
    TRect Text_Ink(std::u16string_view text, const TRect& box, uint32_t flags,
                   const std::u16string& face = Default_Font_Family)
    {
        return Ink_Box(Drawn(120, 40, [&](TCanvas& canvas) {
            canvas.Font.Name = face;
            canvas.DrawTextW(text, box, flags);
        }), White);
    }
};

TEST_F(Gdi_Canvas, WideAndDashedPensKeepTheirWidthAndGaps)
{
    const TBitmap bitmap = Drawn(40, 20, [](TCanvas& canvas) {
        canvas.Pen = {Red, 3, psSolid};
        canvas.MoveTo(2, 5);
        canvas.LineTo(30, 5);
        canvas.Pen = {Blue, 1, psDash};
        canvas.MoveTo(0, 15);
        canvas.LineTo(40, 15);
    });
    // Three rows around the line's own, and nothing beyond.
    for (int y = 2; y < 9; ++y)
        EXPECT_EQ(Bgr_At(bitmap, 15, y), y >= 4 && y <= 6 ? Red : White) << y;
    int inked = 0;
    for (int x = 0; x < 40; ++x)
        inked += Bgr_At(bitmap, x, 15) == Blue;
    EXPECT_GT(inked, 10);
    EXPECT_LT(inked, 40);
}

TEST_F(Gdi_Canvas, WidePensOutlineExactlyTheirWidthInsideTheRectangle)
{
    for (int width : {2, 3, 4}) {
        SCOPED_TRACE(width);
        const TBitmap bitmap = Drawn(16, 16, [&](TCanvas& canvas) {
            canvas.Pen = {Red, width, psSolid};
            canvas.Brush.Set_Color(Blue);
            canvas.Rectangle(2, 3, 14, 13);
        });
        EXPECT_EQ(Ink_Box(bitmap, White), (TRect{2, 3, 14, 13}));
        for (int x = 2; x < 14; ++x)
            EXPECT_EQ(Bgr_At(bitmap, x, 8), x < 2 + width || x >= 14 - width ? Red : Blue) << x;
        for (int y = 3; y < 13; ++y)
            EXPECT_EQ(Bgr_At(bitmap, 8, y), y < 3 + width || y >= 13 - width ? Red : Blue) << y;
        Expect_Pixels(bitmap, {{2, 3, Red}, {13, 12, Red}});  // square corners
    }
}

TEST_F(Gdi_Canvas, WhatGdiDrawsIsOpaqueAndTheRestKeepsItsAlpha)
{
    const uint32_t half_red = 0x80800000;  // premultiplied
    const TBitmap bitmap = Drawn(30, 10, [](TCanvas& canvas) {
        canvas.Brush.Set_Color(0);  // black on clear black: only the alpha tells it was drawn
        canvas.FillRect({2, 2, 6, 6});
        canvas.Pen.Color = Blue;
        canvas.MoveTo(10, 1);
        canvas.LineTo(10, 9);
        canvas.Font.Color = White;
        canvas.DrawTextW(u"Hi", {14, 0, 30, 10}, DT_VCENTER);
    }, half_red);
    EXPECT_EQ(bitmap.Pixel(3, 3), 0xFF000000u);
    EXPECT_EQ(bitmap.Pixel(10, 5), TBitmap::Opaque(Blue));
    EXPECT_EQ(bitmap.Pixel(7, 7), half_red);
    EXPECT_EQ(bitmap.Pixel(11, 5), half_red);
    int opaque_text = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 14; x < 30; ++x)
            opaque_text += Alpha_At(bitmap, x, y) == 255;
    EXPECT_GT(opaque_text, 5);
}

TEST_F(Gdi_Canvas, TextIsMeasuredByFontWithAmpersandsAndNuls)
{
    TBitmap scratch(1, 1);
    TqGdi_Canvas canvas(scratch);
    const TSize plain = canvas.GetTextExtentPoint32W(u"Hello");
    EXPECT_GT(plain.cx, 20);
    EXPECT_GT(plain.cy, 10);
    EXPECT_EQ(canvas.GetTextExtentPoint32W(u""), (TSize{0, 0}));
    // "&" is an ordinary character, not a mnemonic prefix that would vanish, and a NUL does not end text.
    EXPECT_GT(canvas.GetTextExtentPoint32W(u"a&b").cx, canvas.GetTextExtentPoint32W(u"ab").cx);
    EXPECT_GT(canvas.GetTextExtentPoint32W(std::u16string(u"ab\0cd", 5)).cx, canvas.GetTextExtentPoint32W(u"ab").cx);
    canvas.Font.Style = fsBold;
    EXPECT_GT(canvas.GetTextExtentPoint32W(u"Hello").cx, plain.cx);
    canvas.Font.Style = 0;
    canvas.Font.Size = 20;
    EXPECT_GT(canvas.GetTextExtentPoint32W(u"Hello").cy, plain.cy);
    // Long text is measured piece by piece, to the sum of its letters.
    canvas.Font.Size = 144;
    const TSize letter = canvas.GetTextExtentPoint32W(u"a");
    EXPECT_EQ(canvas.GetTextExtentPoint32W(std::u16string(10000, u'a')).cx, 10000 * letter.cx);
    // Hebrew and Arabic have glyphs, in the reading order of their own.
    canvas.Font.Size = 10;
    EXPECT_GT(canvas.GetTextExtentPoint32W(u"שלום").cx, 10);
    EXPECT_GT(canvas.GetTextExtentPoint32W(u"مرحبا").cx, 10);
}

TEST_F(Gdi_Canvas, TextIsPlacedByTheFlagsAndClippedToItsBox)
{
    TBitmap scratch(1, 1);
    TqGdi_Canvas measure(scratch);
    const TSize size = measure.GetTextExtentPoint32W(u"Hello");
    const TRect box{10, 5, 110, 35};
    struct Case {
        uint32_t Flags;
        int32_t Left, Top;  // where the line's box stands
    };
    const Case cases[] = {
        {DT_LEFT | DT_TOP, 10, 5},
        {DT_RIGHT | DT_BOTTOM, 110 - size.cx, 35 - size.cy},
        {DT_CENTER | DT_VCENTER, 10 + (100 - size.cx) / 2, 5 + (30 - size.cy) / 2},
        {DT_RIGHT | DT_VCENTER | DT_RTLREADING, 110 - size.cx, 5 + (30 - size.cy) / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Flags);
        const TRect ink = Text_Ink(u"Hello", box, c.Flags | DT_SINGLELINE | DT_NOPREFIX);
        EXPECT_GE(ink.Left, c.Left);
        EXPECT_LE(ink.Left, c.Left + 3);
        EXPECT_LE(ink.Right, c.Left + size.cx + 1);
        EXPECT_GE(ink.Right, c.Left + size.cx - 3);
        EXPECT_GE(ink.Top, c.Top);
        EXPECT_LE(ink.Bottom, c.Top + size.cy);
        EXPECT_GT(ink.Bottom, c.Top + size.cy / 2);
    }
    const TRect clipped = Text_Ink(u"Hello", {0, 0, 8, 20}, DT_LEFT);
    EXPECT_FALSE(clipped.Empty());
    EXPECT_LE(clipped.Right, 8);
    EXPECT_TRUE(Text_Ink(u"Hello", {0, 0, 0, 20}, DT_LEFT).Empty());
}

TEST_F(Gdi_Canvas, HebrewDrawsInEveryFace)
{
    // Glyphs, not the boxes of missing ones: the four letters leave ink of different shapes, in the
    // face itself and in faces without Hebrew, which fall back to one that has it.
    for (const std::u16string face : {u"DejaVu Sans", u"Noto Sans Arabic"}) {
        SCOPED_TRACE(std::string(face.begin(), face.end()));
        const TRect word = Text_Ink(u"שלום", {0, 0, 120, 40}, DT_LEFT, face);
        EXPECT_GT(word.Width(), 15);
        EXPECT_NE(Text_Ink(u"ש", {0, 0, 120, 40}, DT_LEFT, face).Height(),
                  Text_Ink(u"ל", {0, 0, 120, 40}, DT_LEFT, face).Height());
    }
}

TEST_F(Gdi_Canvas, EmptyBitmapsAndFarShapesTakeNoDrawing)
{
    TBitmap empty;
    TqGdi_Canvas canvas(empty);
    canvas.DrawTextW(std::u16string(1000, u'a'), {0, 0, 50, 50}, DT_RTLREADING);
    canvas.Ellipse(0, 0, 10, 10);
    canvas.Draw(0, 0, Solid_Bitmap(2, 2, Red));
    EXPECT_TRUE(empty.Empty());
    const TBitmap far = Drawn(10, 10, [](TCanvas& c) {
        c.Pen.Width = 5;
        c.MoveTo(INT32_MIN, INT32_MIN);
        c.LineTo(INT32_MIN + 10, INT32_MIN);
        c.Rectangle(INT32_MAX - 20, 0, INT32_MAX, 5);
    });
    EXPECT_TRUE(Ink_Box(far, White).Empty());
}

TEST(Gdi_Surface_Fonts, PinningRefusesAFontFileThatCannotBeReadAndKeepsTheFontsItHad)
{
    Pin_Test_Fonts();
    TBitmap scratch(1, 1);
    TqGdi_Canvas canvas(scratch);
    const TSize before = canvas.GetTextExtentPoint32W(u"Hello");
    EXPECT_FALSE(Pin_Surface_Fonts({"/nonexistent/font.ttf"}));
    EXPECT_FALSE(Pin_Surface_Fonts({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/nonexistent/font.ttf"}));
    EXPECT_EQ(canvas.GetTextExtentPoint32W(u"Hello"), before);
}

}  // namespace
