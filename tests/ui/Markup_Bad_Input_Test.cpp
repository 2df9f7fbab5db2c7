// Captions carry server and user text: broken or hostile markup must draw something sensible or
// nothing, inside its rectangle, and leave the surface as it found it.

#include "Ui_Test_Support.h"

#include "ui/markup/Markup_Text.h"
#include "ui/markup/TqText_Drawing_Engine.h"
#include "ui/surface/TqBitmap_Canvas.h"
#include "ui/surface/TqRecording_Canvas.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Ink_Box treats any pixel that differs from this colour as ink.
constexpr uint32_t Background = 0xE2E2E2;
// The box is 200 x 60 and sits inside a 240 x 100 bitmap, leaving a 20-pixel margin in which stray
// ink can be detected.
constexpr TRect Caption_Box{20, 20, 220, 80};

// Zero repetitions give an empty string.
std::u16string Repeated(std::u16string_view piece, size_t times)
{
    std::u16string text;
    for (size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

// About a megabyte of words, tags, Hebrew, digits and stray brackets in a fixed random order.
std::u16string Megabyte_Caption()
{
    static const std::u16string_view pieces[] = {u"word ", u"<b>", u"</b>", u"שלום ", u"12 ", u"(", u")", u"<br>",
                                                 u"<size=14>", u"</size>", u"<color=red>", u"<Down=3>", u"<bullet>",
                                                 u"<RtL>", u"<Reset>", u"... ", u"<", u">", u"\r", u"مرحبا "};
    // mt19937 with a fixed seed yields the same sequence on every standard library, so the caption
    // is the same on each run.
    std::mt19937 random(14);
    std::u16string text;
    // 512 * 1024 UTF-16 units of two bytes each make one mebibyte.
    while (text.size() < 512 * 1024)
        text += pieces[random() % std::size(pieces)];
    return text;
}

struct Bad_Caption {
    const char* what;
    std::u16string text;
};

std::vector<Bad_Caption> Bad_Captions()
{
    return {
        {"unclosed tag", u"abc<b"},
        {"lone <", u"<"},
        {"stray >", u"a>b>"},
        {"tag restarted inside a tag", u"<<b>x<i<u>y"},
        {"10,000-character tag", u"<" + std::u16string(10000, u'b') + u">x"},
        {"10,000-character picture path", u"<image=/" + std::u16string(10000, u'a') + u">x"},
        {"huge size", u"<size=99999999999>x<DiffSize=-99999>y"},
        {"size driven down", Repeated(u"<DiffSize=-144>", 50) + u"tiny"},
        {"pictures that are no files", u"<image=/dev/zero><image=/nonexistent.png><image=/proc/self/mem>"
                                       u"<image=\\\\server\\share\\a.png><image=http://host/a.png>x"},
        {"deep nesting", Repeated(u"<b><i><u><s><color=blue><BackColor=yellow>", 10000) + u"x" +
                             Repeated(u"</s></u></i></b></color></BackColor>", 10000)},
        {"far down and up", Repeated(u"<Down=200>", 10000) + u"x<br>" + Repeated(u"<Down=-200>", 10000) + u"<bullet>y"},
        {"lone surrogates", std::u16string{0xD800, u'a', 0xDC00, u'b', 0xDBFF}},
        {"control characters", std::u16string{1, 2, 27, 127, u'x', 0, u'y', 9, 10, 13, 13}},
        {"a megabyte", Megabyte_Caption()},
    };
}

class Markup_Bad_Input : public testing::Test {
protected:
    void SetUp() override { Pin_Test_Fonts(); }
};

TEST_F(Markup_Bad_Input, DrawsInsideItsRectangleAndPutsTheSettingsBack)
{
    for (const Bad_Caption& caption : Bad_Captions()) {
        // Each case gets a fresh bitmap, so ink left by one case cannot be blamed on the next.
        TBitmap bitmap = Solid_Bitmap(240, 100, Background);
        TqBitmap_Canvas canvas(bitmap);
        // The font is copied before drawing so that the check below can show drawing leaves it
        // unchanged.
        const TCanvas_Font font = canvas.Font;
        const TSize drawn = Draw_Markup_Text(canvas, caption.text, Caption_Box, 1, 1);
        // The measuring width matches the box width of 200.
        const TSize measured = Measure_Markup_Text(canvas, caption.text, 200);
        // The canvas is flushed before the bitmap's pixels are read.
        canvas.Flush();

        EXPECT_GE(drawn.cx, 0) << caption.what;
        EXPECT_LE(drawn.cx, Caption_Box.Width()) << caption.what;
        EXPECT_GE(drawn.cy, 0) << caption.what;
        EXPECT_LE(drawn.cy, Caption_Box.Height()) << caption.what;
        // Even text that draws nothing measures at least one pixel wide.
        EXPECT_GE(measured.cx, 1) << caption.what;
        EXPECT_EQ(canvas.Font, font) << caption.what;
        const TRect ink = Ink_Box(bitmap, Background);
        // Drawing nothing passes. Any ink that appears must lie within the box, edges included.
        if (!ink.Empty()) {
            EXPECT_GE(ink.Left, Caption_Box.Left) << caption.what;
            EXPECT_GE(ink.Top, Caption_Box.Top) << caption.what;
            EXPECT_LE(ink.Right, Caption_Box.Right) << caption.what;
            EXPECT_LE(ink.Bottom, Caption_Box.Bottom) << caption.what;
        }
    }
}

TEST_F(Markup_Bad_Input, RaisedPicturesAndSymbolsAreClippedToTheRectangle)
{
    Test_Pictures pictures;
    // Registering "dot" lets <image=dot> resolve while pictures lives.
    pictures.Icons[u"dot"] = Solid_Bitmap(4, 4, 0x0000FF);
    TBitmap bitmap = Solid_Bitmap(240, 100, Background);
    {
        TqBitmap_Canvas canvas(bitmap);
        // The picture and the bullet are raised far above the first line; the inner scope ends the
        // canvas before the pixels are read.
        Draw_Markup_Text(canvas, u"x<br><Down=-45><image=dot><Down=-200><bullet>", Caption_Box, 1, 1);
    }
    const TRect ink = Ink_Box(bitmap, Background);
    EXPECT_FALSE(ink.Empty());
    EXPECT_GE(ink.Top, Caption_Box.Top);
}

TEST_F(Markup_Bad_Input, BrokenTagsLeaveTheTextAroundThem)
{
    struct Case {
        std::u16string text;
        std::u16string items;
    };
    TqRecording_Canvas canvas;
    // Expected items are joined with "|". "abc<b" yields the item "abc" and an empty item, while
    // control characters and a 10,000-character tag leave only the letters.
    for (const Case& c : {Case{u"abc<b", u"abc|"}, Case{u"a>b>", u"ab"}, Case{u"<<b>x<i<u>y", u"x|y"},
                          Case{u"<" + std::u16string(10000, u'b') + u">x", u"x"},
                          Case{std::u16string{1, 2, 27, u'x', 0, u'y', 9, 10}, u"xy"}}) {
        TqText_Drawing_Engine engine;
        engine.Execute(canvas, c.text, {0, 0, 300, 100}, 0, 0);
        std::u16string items;
        for (const TqSingleWord& item : engine.Items())
            items += (items.empty() ? u"" : u"|") + item.Text;
        // The failure label is the first 20 units, each narrowed to a char.
        EXPECT_EQ(items, c.items) << std::string(c.text.begin(), c.text.begin() + std::min<size_t>(c.text.size(), 20));
    }
}

TEST_F(Markup_Bad_Input, SizesStayWithinTheirBoundsWhateverTheTags)
{
    TqRecording_Canvas canvas;
    TqText_Drawing_Engine engine;
    // Fifty steps of -144 push the size down, the huge size follows, then fifty steps of +144 push
    // it up again.
    engine.Execute(canvas, Repeated(u"<DiffSize=-144>", 50) + u"a<size=99999999999>b" + Repeated(u"<DiffSize=144>", 50) + u"c",
                   {0, 0, 1000, 1000}, 0, 0);
    ASSERT_EQ(engine.Items().size(), 3u);
    // The expected values hold the size at 6 after the downward steps. They also show "b" staying
    // at 6 despite the huge <size>, and "c" stopping at 144.
    EXPECT_EQ(engine.Items()[0].FontSize, 6);
    EXPECT_EQ(engine.Items()[1].FontSize, 6);
    EXPECT_EQ(engine.Items()[2].FontSize, 144);
    // At the smallest size "abc" measures 10 x 13 with the pinned fonts.
    EXPECT_EQ(Measure_Markup_Text(canvas, Repeated(u"<DiffSize=-144>", 50) + u"abc", 0), (TSize{10, 13}));
}

}  // namespace
