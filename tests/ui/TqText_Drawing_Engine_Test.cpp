// The markup engine on the recording surface, whose fixed metrics make every position exact: at the
// surface's 10 points a character is 6 pixels wide (7 in bold) and a line 20 pixels high.

#include "Ui_Test_Support.h"

#include "ui/markup/Markup_Text.h"
#include "ui/markup/TqText_Drawing_Engine.h"
#include "ui/surface/TqRecording_Canvas.h"

#include <gtest/gtest.h>

namespace {

// A 200 by 100 rectangle at the origin, wide enough for every single-line case drawn on it.
constexpr TRect Page{0, 0, 200, 100};

class Markup_Engine : public testing::Test {
protected:
    // Clears the surface's records first, so each call's records are its own; the engine's items
    // are those of the latest Execute.
    TSize Run(const std::u16string& text, TRect rect = Page, uint8_t h_align = 0, uint8_t v_align = 0)
    {
        canvas.Records.clear();
        return engine.Execute(canvas, text, rect, h_align, v_align);
    }

    // The items' texts joined by "|".
    std::u16string Item_Texts() const
    {
        std::u16string joined;
        for (const TqSingleWord& item : engine.Items())
            joined += (joined.empty() ? u"" : u"|") + item.Text;
        return joined;
    }

    // The texts drawn, in drawing order, with their boxes.
    std::vector<std::pair<std::u16string, TRect>> Drawn_Texts() const
    {
        std::vector<std::pair<std::u16string, TRect>> drawn;
        // Collects only Draw_Text records; pictures, fills and shapes are read through canvas.Of
        // directly.
        for (const TqCanvas_Record& record : canvas.Of(TqCanvas_Op::Draw_Text))
            drawn.emplace_back(record.Text, record.Rect);
        return drawn;
    }

    TqRecording_Canvas canvas;
    TqText_Drawing_Engine engine;
    Test_Pictures pictures;
};

using Drawn = std::vector<std::pair<std::u16string, TRect>>;

TEST_F(Markup_Engine, EmptyTextAndTagsAloneGiveNoSizeAndDrawNothing)
{
    // On empty text the free function returns a zero size and records nothing at all.
    EXPECT_EQ(Draw_Markup_Text(canvas, u"", Page, 0, 0), (TSize{0, 0}));
    EXPECT_TRUE(canvas.Records.empty());
    // A tag with no text after it gives no drawn text and no size.
    EXPECT_EQ(Run(u"<b>"), (TSize{0, 0}));
    EXPECT_TRUE(Drawn_Texts().empty());
}

TEST_F(Markup_Engine, WordsAndSpacesAreItemsLaidOutSideBySide)
{
    // Bold is 7 pixels a character: Get 21, a space 7, Technical 63 and Support 49 add up to 147,
    // on one 20-pixel line.
    EXPECT_EQ(Run(u"<b>Get Technical Support"), (TSize{147, 20}));
    EXPECT_EQ(Item_Texts(), u"Get| |Technical| |Support");
    for (const TqSingleWord& item : engine.Items()) {
        EXPECT_EQ(item.FontStyle, fsBold);
        EXPECT_EQ(item.SpacesNode, item.Text == u" ");
    }
    EXPECT_EQ(Drawn_Texts(), (Drawn{{u"Get", {0, 0, 21, 20}},
                                    {u" ", {21, 0, 28, 20}},
                                    {u"Technical", {28, 0, 91, 20}},
                                    {u" ", {91, 0, 98, 20}},
                                    {u"Support", {98, 0, 147, 20}}}));
    // Each item is drawn separately as a single bottom-aligned line, with & shown as written
    // rather than taken as a prefix.
    EXPECT_EQ(canvas.Of(TqCanvas_Op::Draw_Text)[0].Flags, DT_SINGLELINE | DT_BOTTOM | DT_NOPREFIX);
}

TEST_F(Markup_Engine, PunctuationBracketsAndDigitsSplitAsWritten)
{
    Run(u"Hello. Wait... (yes) 12:30 or 1.5!?", {0, 0, 400, 100});
    // A full stop is split from the word before it and a run of dots stays one item. Brackets are
    // items of their own, while 12:30 and 1.5! stay whole and the final ? stands apart.
    EXPECT_EQ(Item_Texts(), u"Hello|.| |Wait|...| |(|yes|)| |12:30| |or| |1.5!|?");
    // Items 1 and 6 are the first . and the (.
    EXPECT_TRUE(engine.Items()[1].PunctuationNode);
    EXPECT_TRUE(engine.Items()[6].BracketNode);
}

TEST_F(Markup_Engine, LineBreaksEmptyLinesAndRules)
{
    // The empty middle line is as high as a space plus one pixel.
    EXPECT_EQ(Run(u"a<br><br>b"), (TSize{6, 61}));
    // b starts at 41: 20 for the first line and 21 for the empty one.
    EXPECT_EQ(Drawn_Texts(), (Drawn{{u"a", {0, 0, 6, 20}}, {u"b", {0, 41, 6, 61}}}));

    // The rule lies 3 pixels below the first line, across the rectangle; the next line starts 5 below.
    EXPECT_EQ(Run(u"abc<hr>def", {10, 0, 200, 100}), (TSize{18, 45}));
    const auto lines = canvas.Of(TqCanvas_Op::Line);
    ASSERT_EQ(lines.size(), 1u);
    // The rule runs from the rectangle's left edge at 10 to its right edge at 200, at y 23.
    EXPECT_EQ(lines[0].Points, (std::vector<TPoint>{{10, 23}, {200, 23}}));
    EXPECT_EQ(Drawn_Texts()[1], (std::pair<std::u16string, TRect>{u"def", {10, 25, 28, 45}}));

    // A carriage return breaks the line too; line feeds and tabs are no part of the text.
    EXPECT_EQ(Run(u"a\r\n\tb"), (TSize{6, 40}));
    EXPECT_EQ(Item_Texts(), u"a|b");
}

TEST_F(Markup_Engine, WrappingSuppressesTheSpacesAroundTheBreak)
{
    // aaa, a space and bbb take 18 + 6 + 18 = 42 of the 50 pixels. The next space and ccc would
    // reach 66, so ccc starts the second line at y 20.
    EXPECT_EQ(Run(u"aaa bbb ccc", {0, 0, 50, 100}), (TSize{48, 40}));
    EXPECT_TRUE(engine.Items()[4].BreakLineBefore);
    // Item 3, the space before the break, is given no size.
    EXPECT_EQ(engine.Items()[3].PixSize, (TSize{0, 0}));
    EXPECT_EQ(Drawn_Texts().back(), (std::pair<std::u16string, TRect>{u"ccc", {0, 20, 18, 40}}));
}

TEST_F(Markup_Engine, WhatIsWiderThanTheRectangleIsClippedCroppedOrDropped)
{
    pictures.Icons[u"wide"] = Solid_Bitmap(80, 10, 0x00FF00);
    // Extraordinary is 13 × 6 = 78 pixels, more than 50, so it is clipped; the picture line adds
    // 10 to the first line's 20, giving 30.
    EXPECT_EQ(Run(u"Extraordinary<br><image=wide>", {0, 0, 50, 100}), (TSize{50, 30}));
    EXPECT_EQ(Item_Texts(), u"Extraordinary|wide|");
    EXPECT_EQ(engine.Items()[0].PixSize.cx, 49);
    EXPECT_EQ(Drawn_Texts()[0].second, (TRect{0, 0, 49, 20}));
    // The shared picture is left whole; the item crops a copy of its own to the middle.
    const TqSingleWord& picture = engine.Items()[1];
    EXPECT_EQ(picture.Graphic, qe_Graphic_Owned_Picture);
    // The 80-pixel picture is cropped to the rectangle's 50.
    EXPECT_EQ(picture.PixSize, (TSize{50, 10}));
    EXPECT_EQ(pictures.Icons[u"wide"].Width(), 80);
    // The bullet (10 pixels) fits in 50; in a rectangle 8 wide it is dropped.
    Run(u"<bullet>x", {0, 0, 50, 100});
    EXPECT_EQ(Item_Texts(), u"BULLET|x");
    Run(u"<bullet>x", {0, 0, 8, 100});
    EXPECT_EQ(Item_Texts(), u"x");
}

TEST_F(Markup_Engine, LinesThatDoNotFitAreDroppedWithTheirPictures)
{
    pictures.Files[u"/pictures/tall.png"] = Solid_Bitmap(10, 40, 0x00FF00);
    // Three lines need 60 of the 50 pixels, so c's line is dropped whole.
    EXPECT_EQ(Run(u"a<br>b<br>c", {0, 0, 100, 50}), (TSize{6, 40}));
    EXPECT_EQ(Item_Texts(), u"a|b");
    EXPECT_EQ(Drawn_Texts().size(), 2u);
    // b's line would hold the 40-pixel picture and need 20 + 40 = 60, so the line goes with its
    // picture and nothing is drawn.
    EXPECT_EQ(Run(u"a<br><image=/pictures/tall.png>b", {0, 0, 100, 50}), (TSize{6, 20}));
    EXPECT_EQ(Item_Texts(), u"a");
    EXPECT_TRUE(canvas.Of(TqCanvas_Op::Draw).empty());
    // The height is that of the lines that fitted: not the gap of a rule above a line that did not,
    // and no raised item is kept below the rectangle.
    EXPECT_EQ(Run(u"a<br>b<hr>c", {0, 0, 100, 45}), (TSize{6, 40}));
    EXPECT_EQ(Run(u"a<br>b<br><Down=-50>c", {0, 0, 100, 45}), (TSize{6, 40}));
    EXPECT_EQ(Item_Texts(), u"a|b");
}

TEST_F(Markup_Engine, PicturesComeFromFilesFirstThenTheIconLibrary)
{
    pictures.Icons[u"star yellow"] = Solid_Bitmap(16, 16, 0x00FFFF);
    pictures.Icons[u"both"] = Solid_Bitmap(4, 4, 0);
    pictures.Files[u"both"] = Solid_Bitmap(6, 6, 0);
    // a 6, the 16-pixel star, b 6, the 6-pixel file picture and c 6 make 40; missing is found
    // nowhere and leaves no item.
    EXPECT_EQ(Run(u"a<image=star yellow>b<image=both><image=missing>c"), (TSize{40, 20}));
    EXPECT_EQ(Item_Texts(), u"a|star yellow|b|both|c");
    // Found only in the icon library, the star is shared: the item points at the library's bitmap.
    EXPECT_EQ(engine.Items()[1].Graphic, qe_Graphic_Shared_Picture);
    EXPECT_EQ(engine.Items()[1].Bmp, &pictures.Icons[u"star yellow"]);
    // both is in the files and in the library; the file's 6 × 6 picture wins and is owned by the
    // item.
    EXPECT_EQ(engine.Items()[3].Graphic, qe_Graphic_Owned_Picture);
    EXPECT_EQ(engine.Items()[3].PixSize, (TSize{6, 6}));
    // Each picture name is looked up once, in order, including the one found nowhere.
    EXPECT_EQ(pictures.Loads, (std::vector<std::u16string>{u"star yellow", u"both", u"missing"}));
    const auto draws = canvas.Of(TqCanvas_Op::Draw);
    ASSERT_EQ(draws.size(), 2u);
    // The star is drawn after a's 6 pixels, at its own 16 by 16.
    EXPECT_EQ(draws[0].Rect, (TRect{6, 0, 22, 16}));
    EXPECT_EQ(draws[0].Bitmap, &pictures.Icons[u"star yellow"]);
}

TEST_F(Markup_Engine, SizeTagsKeepTheirBounds)
{
    struct Case {
        std::u16string text;
        int32_t size;
    };
    // Absolute sizes of 200, of 5, and one too big for a 32-bit integer are ignored, keeping 10.
    // Relative steps land at 6 for -20 and at 144 for 140 + 10, and a step of 145 is ignored.
    // </size> restores the surface's 10, and a bare <size> keeps 8.
    for (const Case& c : {Case{u"<size=200>x", 10}, Case{u"<size=5>x", 10}, Case{u"<size=12px>x", 12},
                          Case{u"<size=99999999999>x", 10}, Case{u"<size=20></size>x", 10},
                          Case{u"<DiffSize=4>x", 14}, Case{u"<DiffSize=-20>x", 6}, Case{u"<size=140><DiffSize=10>x", 144},
                          Case{u"<DiffSize=145>x", 10}, Case{u"<SIZE=8><size>x", 8}}) {
        Run(c.text, {0, 0, 200, 400});
        ASSERT_EQ(engine.Items().size(), 1u) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(engine.Items()[0].FontSize, c.size) << std::string(c.text.begin(), c.text.end());
    }
}

TEST_F(Markup_Engine, ColoursByHexNameAndNumberAndBackgrounds)
{
    struct Case {
        std::u16string text;
        TColor color;
    };
    // Hex is written red-green-blue and stored the other way round, so #FF0000 and the name red
    // both give 0x0000FF. Names ignore case, a decimal number is taken as is, 7 and a bad hex give
    // 0, and </color> returns to the surface colour.
    for (const Case& c : {Case{u"<color=#FF0000>x", 0x0000FF}, Case{u"<color=red>x", 0x0000FF},
                          Case{u"<Color=Teal>x", 0x808000}, Case{u"<color=7>x", 0}, Case{u"<color=#GG0000>x", 0},
                          Case{u"<color=4259584>x", 4259584}, Case{u"<color=navy></color>x", 0x123456}}) {
        // Reset for every case, so the colour restored by the closing tag is known.
        canvas.Font.Color = 0x123456;
        Run(c.text);
        EXPECT_EQ(engine.Items()[0].FontColor, c.color) << std::string(c.text.begin(), c.text.end());
    }
    Run(u"<BackColor=yellow>ab</BackColor>c<BackColor=white>d");
    const auto fills = canvas.Of(TqCanvas_Op::Fill_Rect);
    // Only one fill is recorded: yellow under ab, 2 × 6 = 12 pixels wide; c and the white-backed d
    // add none.
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].Rect, (TRect{0, 0, 12, 20}));
    EXPECT_EQ(fills[0].Brush.Color, 0x00FFFFu);
}

TEST_F(Markup_Engine, StylesDownOffsetAndTheSurfaceSettingsPutBack)
{
    canvas.Font = {Default_Font_Family, 12, fsUnderline, 0xFF0000, qe_ClearType_Quality};
    canvas.Pen = {0x00FF00, 3, psDash};
    canvas.Brush.Set_Color(0x0000FF);
    // The surface's own underline joins a and b, and <Reset> drops it too. Strike-through runs on
    // across the <br>, while the <br> ends the 4-pixel drop.
    Run(u"<b><i>a</b>b</i><u>c<Reset>d<s>e<Down=4>f<br>g");
    EXPECT_EQ(Item_Texts(), u"a|b|c|d|e|f|g");
    const std::vector<TFontStyles> styles = {fsBold | fsItalic | fsUnderline, fsItalic | fsUnderline, fsUnderline, 0,
                                             fsStrikeOut, fsStrikeOut, fsStrikeOut};
    for (size_t i = 0; i < styles.size(); ++i)
        EXPECT_EQ(engine.Items()[i].FontStyle, styles[i]) << i;
    EXPECT_EQ(engine.Items()[5].DownPixels, 4);
    EXPECT_EQ(engine.Items()[6].DownPixels, 0);
    EXPECT_EQ(canvas.Font, (TCanvas_Font{Default_Font_Family, 12, fsUnderline, 0xFF0000, qe_ClearType_Quality}));
    EXPECT_EQ(canvas.Pen, (TCanvas_Pen{0x00FF00, 1, psDash}));
    EXPECT_EQ(canvas.Brush, (TCanvas_Brush{0x0000FF, bsSolid}));
    // Italic words get 4 per cent more room for the slant (91 * 1.04 at 12 points), spaces do not.
    Run(u"<i>aaaaaaaaaaaaa  b");
    // 94.64 is rounded up to 95, and the two spaces are 2 × 7 = 14.
    EXPECT_EQ(engine.Items()[0].PixSize.cx, 95);
    EXPECT_EQ(engine.Items()[1].PixSize.cx, 14);
}

TEST_F(Markup_Engine, HorizontalAndVerticalAlignment)
{
    struct Case {
        uint8_t h, v;
        TRect box;
    };
    // abc is 18 by 20 in a 100 by 50 box. Centred, it starts at 10 + (100 − 18) / 2 = 51 across
    // and 10 + (50 − 20) / 2 = 25 down; right-aligned, it starts at 110 − 18 = 92.
    for (const Case& c : {Case{0, 0, {10, 10, 28, 30}}, Case{1, 1, {51, 25, 69, 45}}, Case{2, 2, {92, 39, 110, 59}}}) {
        Run(u"abc", {10, 10, 110, 60}, c.h, c.v);
        EXPECT_EQ(Drawn_Texts()[0].second, c.box) << int(c.h);
    }
    // Right-to-left lines are aligned physically too.
    Run(u"שלום", {10, 10, 110, 60}, 2, 0);
    // Four letters are 24 pixels, so right alignment puts them at 86..110.
    EXPECT_EQ(Drawn_Texts()[0].second, (TRect{86, 10, 110, 30}));
}

TEST_F(Markup_Engine, DirectionTagsForceTheItemsThatFollow)
{
    // Even the closing form of the tag sets the first item's direction and makes the text drawn
    // right to left.
    Run(u"</RtL>abc");
    EXPECT_EQ(engine.Items()[0].DirTag, qe_Dir_RtL);
    EXPECT_TRUE(engine.RtL_Drawing());
    // The items are abc, def, a space and ghi; after <Reset>, def carries no direction tag but is
    // laid out left to right.
    Run(u"<RtL>abc<Reset>def <LtR>ghi");
    EXPECT_EQ(engine.Items()[0].Dir, qe_Dir_RtL);
    EXPECT_EQ(engine.Items()[1].DirTag, qe_Dir_Neutral);
    EXPECT_EQ(engine.Items()[1].Dir, qe_Dir_LtR);
    EXPECT_EQ(engine.Items()[3].DirTag, qe_Dir_LtR);
}

TEST_F(Markup_Engine, HebrewWithAnEnglishWordReadsRightToLeftAroundIt)
{
    Run(u"שלום big עולם.");
    EXPECT_TRUE(engine.RtL_Drawing());
    // Left-aligned: the line ends at the left edge, the first word is on the right, "big" stays
    // readable in its place and the trailing point is drawn at the left end.
    EXPECT_EQ(Drawn_Texts(), (Drawn{{u"שלום", {60, 0, 84, 20}},
                                    {u" ", {54, 0, 60, 20}},
                                    {u"big", {36, 0, 54, 20}},
                                    {u" ", {30, 0, 36, 20}},
                                    {u"עולם", {6, 0, 30, 20}},
                                    {u".", {0, 0, 6, 20}}}));
    // Fourteen characters make 84 pixels from the left edge; big's record lacks the right-to-left
    // reading flag, while the Hebrew words and the point carry it.
    const auto records = canvas.Of(TqCanvas_Op::Draw_Text);
    EXPECT_TRUE(records[0].Flags & DT_RTLREADING);
    EXPECT_TRUE(records[1].Flags & DT_RTLREADING);
    EXPECT_FALSE(records[2].Flags & DT_RTLREADING);
    EXPECT_TRUE(records[5].Flags & DT_RTLREADING);
}

TEST_F(Markup_Engine, NumbersInRightToLeftTextAndHebrewInLeftToRightText)
{
    // Two numbers in a row read left to right as one run, placed where the Hebrew order puts them.
    Run(u"א 12 34");
    // Seven characters make 42 pixels: the aleph sits at the right and 12 at the left end, so 12
    // then 34 read left to right.
    EXPECT_EQ(Drawn_Texts(), (Drawn{{u"א", {36, 0, 42, 20}},
                                    {u" ", {30, 0, 36, 20}},
                                    {u"34", {18, 0, 30, 20}},
                                    {u" ", {12, 0, 18, 20}},
                                    {u"12", {0, 0, 12, 20}}}));
    // A Hebrew phrase inside English is drawn in reverse, with its inner space.
    Run(u"go שלום עולם now");
    // Sixteen characters make 96 pixels, and the two Hebrew words trade places, so the first,
    // שלום, ends up to the right of עולם.
    EXPECT_FALSE(engine.RtL_Drawing());
    EXPECT_EQ(Drawn_Texts(), (Drawn{{u"go", {0, 0, 12, 20}},
                                    {u" ", {12, 0, 18, 20}},
                                    {u"עולם", {18, 0, 42, 20}},
                                    {u" ", {42, 0, 48, 20}},
                                    {u"שלום", {48, 0, 72, 20}},
                                    {u" ", {72, 0, 78, 20}},
                                    {u"now", {78, 0, 96, 20}}}));
}

TEST_F(Markup_Engine, SymbolsAreDrawnInTheFontColourAndArrowsFollowTheDirection)
{
    canvas.Font.Color = 0x0000FF;
    Run(u"<bullet> <square> <arrow> go");
    ASSERT_EQ(canvas.Of(TqCanvas_Op::Ellipse).size(), 1u);
    // A line unit of 21: the bullet is 10, the square 8, the arrow 12, centred on the text line.
    EXPECT_EQ(canvas.Of(TqCanvas_Op::Ellipse)[0].Rect, (TRect{0, 4, 10, 14}));
    EXPECT_EQ(canvas.Of(TqCanvas_Op::Ellipse)[0].Brush, (TCanvas_Brush{0x0000FF, bsSolid}));
    // The square starts at 16, after the 10-pixel bullet and a 6-pixel space; the arrow starts at
    // 30 and points right, with its tip at 42.
    EXPECT_EQ(canvas.Of(TqCanvas_Op::Rectangle)[0].Rect, (TRect{16, 5, 24, 13}));
    EXPECT_EQ(canvas.Of(TqCanvas_Op::Polygon)[0].Points, (std::vector<TPoint>{{30, 3}, {42, 9}, {30, 15}}));
    Run(u"<arrow> שלום");
    // Before Hebrew the arrow points left, with its tip at 30.
    EXPECT_EQ(canvas.Of(TqCanvas_Op::Polygon)[0].Points, (std::vector<TPoint>{{42, 3}, {30, 9}, {42, 15}}));
}

TEST_F(Markup_Engine, MeasuringPassSizesWithoutItems)
{
    struct Case {
        std::u16string text;
        int32_t max_width;
        TSize size;
    };
    for (const Case& c : {Case{u"</size>abc", 0, {19, 21}}, Case{u"aaa bbb", 0, {43, 21}}, Case{u"aaa bbb", 30, {25, 41}},
                          Case{u"<b>ab</b>c", 0, {21, 21}}, Case{u"a<br>b", 0, {7, 41}}, Case{u"a<hr>b", 0, {7, 46}},
                          Case{u"<bullet>", 0, {17, 1}}, Case{u"<size=20>ab", 0, {25, 41}}, Case{u"", 0, {1, 1}}}) {
        // For plain text the measure is one pixel more each way than the drawn size: abc, drawn 18
        // by 20, measures 19 by 21; a<br>b, drawn 40 high, measures 41; and an empty text measures
        // 1 by 1.
        EXPECT_EQ(Measure_Markup_Text(canvas, c.text, c.max_width), c.size) << std::string(c.text.begin(), c.text.end());
        // The surface font size is back at 10 after every measure, including the size=20 case.
        EXPECT_EQ(canvas.Font.Size, 10);
    }
    pictures.Icons[u"icon"] = Solid_Bitmap(16, 16, 0);
    // The 16-pixel icon and ab's 12 give 28, plus the one pixel.
    EXPECT_EQ(Measure_Markup_Text(canvas, u"<image=icon>ab", 0), (TSize{29, 21}));
}

}  // namespace
