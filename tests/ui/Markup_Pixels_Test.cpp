// The markup engine on real pixels with the pinned fonts: a rule's row, a background's colour, clipping
// at the rectangle, and the gallery sheet of captions written to build/gallery/markup.png for review.

#include "Ui_Test_Support.h"
#include "support/Support_Help_Text.h"

#include "ui/markup/Markup_Text.h"
#include "ui/surface/TqBitmap_Canvas.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t Face = 0xE2E2E2;
// Navy is stored with blue in the high byte, in the 0x00BBGGRR order.
constexpr uint32_t Navy = 0x800000;

class Markup_Pixels : public testing::Test {
protected:
    void SetUp() override { Pin_Test_Fonts(); }

    // Draws text in rect on a face-coloured bitmap and returns the pixels.
    TBitmap Drawn(const std::u16string& text, const TRect& rect, uint8_t h_align = 0, uint8_t v_align = 0)
    {
        // The bitmap extends 10 pixels past the rectangle, so ink beyond its right or bottom edge
        // would be visible.
        TBitmap bitmap = Solid_Bitmap(rect.Right + 10, rect.Bottom + 10, Face);
        TqBitmap_Canvas canvas(bitmap);
        canvas.Font.Color = Navy;
        // The drawn size is kept so tests can derive rows and widths from it.
        size = Draw_Markup_Text(canvas, text, rect, h_align, v_align);
        canvas.Flush();
        return bitmap;
    }

    TSize size;
};

TEST_F(Markup_Pixels, ARuleCoversItsRowAcrossTheRectangle)
{
    const TBitmap bitmap = Drawn(u"abc<hr>def", {10, 10, 190, 100});
    const int line = (size.cy - 5) / 2;  // both lines are as high, with 5 pixels for the rule between them
    // The rule sits 3 pixels into its 5-pixel gap; with size.cy = 35, line = 15 and row = 28.
    const int row = 10 + line + 3;
    for (int x = 0; x < bitmap.Width(); ++x)
        EXPECT_EQ(Bgr_At(bitmap, x, row), x >= 10 && x < 190 ? Navy : Face) << x;
    EXPECT_EQ(Bgr_At(bitmap, 100, row - 1), Face);
    EXPECT_EQ(Bgr_At(bitmap, 100, row + 1), Face);
}

TEST_F(Markup_Pixels, ABackgroundFillsItsItemsBox)
{
    const TBitmap bitmap = Drawn(u"<BackColor=yellow>marked</BackColor> plain", {10, 10, 190, 100});
    // 0x00FFFF is yellow in 0x00BBGGRR. The fill starts at the rectangle's corner.
    EXPECT_EQ(Bgr_At(bitmap, 10, 10), 0x00FFFFu);
    const TRect ink = Ink_Box(bitmap, Face);
    EXPECT_EQ(ink.Left, 10);
    EXPECT_EQ(ink.Top, 10);
    // The fill is exactly size.cy rows high.
    EXPECT_EQ(Bgr_At(bitmap, 10, 10 + size.cy - 1), 0x00FFFFu);
    EXPECT_EQ(Bgr_At(bitmap, 10, 10 + size.cy), Face);
}

TEST_F(Markup_Pixels, AWordWiderThanTheRectangleIsClippedToIt)
{
    const TBitmap bitmap = Drawn(u"Incomprehensibilities", {10, 10, 60, 100});
    const TRect ink = Ink_Box(bitmap, Face);
    // The reported width stays within the 50-pixel rectangle, and the ink stops before x = 60.
    EXPECT_EQ(size.cx, 49);
    EXPECT_GE(ink.Right, 55);
    EXPECT_LE(ink.Right, 59);
}

// A five-pointed star and a warning triangle, drawn with the surface itself.
TBitmap Picture(bool star)
{
    TBitmap bitmap(16, 16);
    TqBitmap_Canvas canvas(bitmap);
    canvas.Pen.Color = star ? 0x0080C0 : 0x000000;
    canvas.Brush.Set_Color(star ? 0x00D7FF : 0x00C0FF);
    // Ten vertices alternate between outer points and inner corners.
    const std::vector<TPoint> star_points = {{8, 0}, {10, 6}, {15, 6}, {11, 10}, {13, 15}, {8, 12}, {3, 15}, {5, 10}, {1, 6}, {6, 6}};
    const std::vector<TPoint> triangle = {{8, 1}, {15, 14}, {1, 14}};
    // Polygon outlines with the pen and fills with the brush.
    canvas.Polygon(star ? star_points : triangle);
    if (!star) {
        // The two strokes form an exclamation mark: a bar from y = 5 to 10, then a dot from 11 to
        // 13.
        canvas.MoveTo(8, 5);
        canvas.LineTo(8, 10);
        canvas.MoveTo(8, 11);
        canvas.LineTo(8, 13);
    }
    return bitmap;
}

TEST_F(Markup_Pixels, GallerySheetOfCaptions)
{
    // The pictures live until the sheet is drawn, so "star yellow" and "warning" resolve while
    // "missing" does not.
    Test_Pictures pictures;
    pictures.Icons[u"star yellow"] = Picture(true);
    pictures.Icons[u"warning"] = Picture(false);
    struct Caption {
        std::u16string label;
        std::u16string text;
        TRect rect;
        uint8_t h_align = 0, v_align = 0;
    };
    const std::vector<Caption> captions = {
        {u"Latin", u"The quick brown fox jumps over the lazy dog.", {10, 10, 440, 40}},
        {u"Styles", u"<b>Bold</b>, <i>italic</i>, <u>underline</u>, <s>strike</s>, <size=14>big</size> <size=8>small</size> "
                    u"<color=red>red</color> <color=#008000>green</color> <BackColor=yellow>marked</BackColor>",
         {10, 50, 440, 90}},
        {u"Hebrew", u"שלום לכולם, this is English בתוך עברית.", {10, 100, 440, 130}},
        {u"Arabic", u"مرحبا بكم في الدعم الفني", {10, 140, 440, 170}, 2},
        {u"Digits", u"המחיר הוא 250 שקלים ו-30 אגורות (מבצע)", {10, 180, 440, 210}},
        {u"Pictures", u"<image=star yellow> Star <image=warning> <b>Warning</b> <image=missing>gone", {10, 220, 440, 250}},
        {u"Symbols", u"<bullet> First <arrow> Second <square> Third <color=red><arrow></color> שלום", {10, 260, 440, 290}},
        {u"Rule", u"<b>Title</b><hr>Body text under a rule", {10, 300, 440, 350}},
        {u"Left", u"<b>Left</b> top", {460, 10, 890, 60}, 0, 0},
        {u"Centre", u"<b>Centre</b> middle", {460, 70, 890, 120}, 1, 1},
        {u"Right", u"<b>Right</b> bottom", {460, 130, 890, 180}, 2, 2},
        {u"Right-to-left symbols", u"<arrow> שלום <bullet> עולם <square> 2024", {460, 190, 890, 220}},
        {u"Wrap 150", Support_Help_Text, {10, 370, 160, 770}},
        {u"Wrap 300", Support_Help_Text, {180, 370, 480, 770}},
        {u"Wrap 400", Support_Help_Text, {500, 240, 900, 770}},
    };
    TBitmap sheet = Solid_Bitmap(910, 780, Face);
    {
        TqBitmap_Canvas canvas(sheet);
        for (const Caption& caption : captions) {
            // The frame lies one pixel outside each rectangle, and its clear brush leaves the
            // inside untouched for the caption.
            canvas.Pen.Color = 0xB0B0B0;
            canvas.Brush.Style = bsClear;
            canvas.Rectangle(caption.rect.Left - 1, caption.rect.Top - 1, caption.rect.Right + 1, caption.rect.Bottom + 1);
            canvas.Font.Color = 0;
            const TSize drawn = Draw_Markup_Text(canvas, caption.text, caption.rect, caption.h_align, caption.v_align);
            // Every caption must draw something and fit the rectangle's height.
            EXPECT_GT(drawn.cx, 0) << std::string(caption.label.begin(), caption.label.end());
            EXPECT_LE(drawn.cy, caption.rect.Height());
        }
    }
    Save_To_Gallery(sheet, "markup.png");
}

}  // namespace
