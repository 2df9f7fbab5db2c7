// The Uniscribe text layout: carets, hit-tests and visual steps in both reading orders, wrapping
// between words and inside long ones, alignment, selection spans, and the boundaries of units.

#include "Ui_Test_Support.h"

#include "ui/surface/TqText_Layout.h"
#include "ui/surface/gdi/TqGdi_Canvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Layout = TqText_Layout;

class Uniscribe_Layout : public testing::Test {
protected:
    void SetUp() override { Pin_Test_Fonts(); }

    static std::unique_ptr<Layout> Laid_Out(std::u16string_view text, bool rtl = false, int32_t wrap = 0,
                                            Layout::Alignment align = Layout::Alignment::Left)
    {
        std::unique_ptr<Layout> layout = Layout::Create({TCanvas_Font{}, rtl, wrap, align});
        layout->Set_Text(text);
        return layout;
    }
    static int32_t Width_Of(std::u16string_view text)
    {
        TBitmap scratch(1, 1);
        TqGdi_Canvas canvas(scratch);
        return canvas.GetTextExtentPoint32W(text).cx;
    }
    // The offsets that visual steps reach from pos until they leave the layout, and how they leave it.
    static std::vector<size_t> Walk(const Layout& layout, size_t pos, bool rightwards, Layout::Step_End& end)
    {
        std::vector<size_t> reached;
        for (int guard = 0; guard < 100; ++guard) {
            const Layout::Step step = layout.Move_Visually(pos, rightwards);
            if (step.End != Layout::Step_End::Inside) {
                end = step.End;
                return reached;
            }
            reached.push_back(pos = step.Pos);
        }
        ADD_FAILURE() << "the steps never leave the layout";
        return reached;
    }
};

TEST_F(Uniscribe_Layout, LeftToRightCaretsHitsAndStepsFollowTheDrawnText)
{
    const auto layout = Laid_Out(u"Hello");
    const TSize size = layout->Size();
    EXPECT_EQ(size.cx, Width_Of(u"Hello"));
    EXPECT_EQ(layout->Caret(0), (TRect{0, 0, 0, size.cy}));
    EXPECT_EQ(layout->Caret(5).Left, size.cx);
    EXPECT_EQ(layout->Caret(2).Left, Width_Of(u"He"));
    // A point on the first half of "l" is before it, on its second half after it; beyond the ends,
    // the ends.
    const int32_t l_left = Width_Of(u"He"), l_right = Width_Of(u"Hel");
    EXPECT_EQ(layout->Position_At(l_left, 3).Pos, 2u);
    EXPECT_FALSE(layout->Position_At(l_left, 3).Trailing);
    EXPECT_EQ(layout->Position_At(l_right - 1, 3).Pos, 3u);
    EXPECT_TRUE(layout->Position_At(l_right - 1, 3).Trailing);
    EXPECT_EQ(layout->Position_At(-50, -50).Pos, 0u);
    EXPECT_EQ(layout->Position_At(size.cx + 50, 100).Pos, 5u);
    Layout::Step_End end{};
    EXPECT_EQ(Walk(*layout, 0, true, end), (std::vector<size_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(end, Layout::Step_End::After_End);
    EXPECT_EQ(Walk(*layout, 2, false, end), (std::vector<size_t>{1, 0}));
    EXPECT_EQ(end, Layout::Step_End::Before_Start);
    ASSERT_EQ(layout->Lines().size(), 1u);
    EXPECT_EQ(layout->Lines()[0].Extent, (TRect{0, 0, size.cx, size.cy}));
}

TEST_F(Uniscribe_Layout, RightToLeftTextRunsFromTheRightEdge)
{
    const std::u16string shalom = u"שלום";
    const auto layout = Laid_Out(shalom, true);
    const int32_t width = layout->Size().cx;
    EXPECT_GT(width, 10);
    EXPECT_EQ(layout->Caret(0).Left, width);
    EXPECT_EQ(layout->Caret(4).Left, 0);
    EXPECT_LT(layout->Caret(2).Left, layout->Caret(1).Left);
    // Rightwards is backwards in the text; leaving on the right is leaving before the start.
    Layout::Step_End end{};
    EXPECT_EQ(Walk(*layout, 4, true, end), (std::vector<size_t>{3, 2, 1, 0}));
    EXPECT_EQ(end, Layout::Step_End::Before_Start);
    EXPECT_EQ(Walk(*layout, 0, false, end), (std::vector<size_t>{1, 2, 3, 4}));
    EXPECT_EQ(end, Layout::Step_End::After_End);
    // The right half of the first letter is before it.
    EXPECT_EQ(layout->Position_At(width - 1, 0).Pos, 0u);
    EXPECT_EQ(layout->Position_At(-5, 0).Pos, 4u);
}

TEST_F(Uniscribe_Layout, MixedReadingOrdersGiveOneSpanPerRunAndStepThroughEveryPosition)
{
    // "abc " then a Hebrew word: the Hebrew letters stand right to left after the space.
    const std::u16string text = u"abc אבג";
    const auto layout = Laid_Out(text);
    const int32_t width = layout->Size().cx;
    EXPECT_EQ(layout->Selection_Spans(0, 0, 7).size(), 1u);
    EXPECT_EQ(layout->Selection_Spans(0, 0, 7)[0].Left, 0);
    EXPECT_EQ(layout->Selection_Spans(0, 0, 7)[0].Right, width);
    // "c" and the first Hebrew letter (at the far right) are apart on the screen.
    const std::vector<Layout::Span> apart = layout->Selection_Spans(0, 2, 5);
    ASSERT_EQ(apart.size(), 2u);
    EXPECT_LT(apart[0].Right, apart[1].Left);
    EXPECT_EQ(apart[1].Right, width);
    // The strong caret keeps to the layout's reading order: after the space it follows "abc ", after a
    // Hebrew letter it stands before the next one, and at the end it is at the line's right end.
    EXPECT_EQ(layout->Caret(4).Left, Width_Of(u"abc "));
    EXPECT_EQ(layout->Caret(5).Left, width - Width_Of(u"א"));
    EXPECT_EQ(layout->Caret(7).Left, width);
    // In a right-to-left layout the Latin word's start is the right end.
    EXPECT_EQ(Laid_Out(u"abc", true)->Caret(0).Left, Width_Of(u"abc"));
    Layout::Step_End end{};
    const std::vector<size_t> reached = Walk(*layout, 0, true, end);
    EXPECT_EQ(end, Layout::Step_End::After_End);
    // Every caret x on the way is further right than the one before.
    int32_t x = layout->Caret(0).Left;
    for (size_t pos : reached) {
        EXPECT_GT(layout->Caret(pos).Left, x) << pos;
        x = layout->Caret(pos).Left;
    }
    EXPECT_GE(reached.size(), 6u);
}

TEST_F(Uniscribe_Layout, LinesWrapBetweenWordsAndInsideWordsLongerThanALine)
{
    const int32_t wrap = Width_Of(u"hello world");
    const std::u16string text = u"hello world again abcdefghijklmnopqrstuvwxyz";
    const auto layout = Laid_Out(text, false, wrap);
    const std::vector<Layout::Line> lines = layout->Lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].Start, 0u);
    EXPECT_EQ(lines[0].End, 12u);  // "hello world " with its space
    EXPECT_EQ(lines[1].Start, 12u);
    EXPECT_EQ(lines[1].End, 18u);  // "again "
    for (size_t i = 1; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].Start, lines[i - 1].End);
        EXPECT_EQ(lines[i].Extent.Top, int32_t(i) * lines[0].Extent.Height());
        // Whatever the line holds fits, but for the space it broke at.
        std::u16string held = text.substr(lines[i].Start, lines[i].End - lines[i].Start);
        while (!held.empty() && held.back() == u' ')
            held.pop_back();
        EXPECT_LE(Width_Of(held), wrap);
    }
    EXPECT_EQ(lines.back().End, 44u);
    EXPECT_GT(lines.size(), 3u);  // the alphabet is wider than the line
    EXPECT_EQ(layout->Size().cy, int32_t(lines.size()) * lines[0].Extent.Height());
    // A line's start belongs to it; the caret at the end of a wrapped line stays before its space.
    EXPECT_EQ(layout->Line_Of(12), 1u);
    EXPECT_EQ(layout->Line_Of(11), 0u);
    EXPECT_EQ(layout->Caret(12).Top, lines[1].Extent.Top);
    EXPECT_EQ(layout->Position_At(wrap + 40, 1).Pos, 11u);
    EXPECT_EQ(layout->Position_At(0, lines[1].Extent.Top + 1).Pos, 12u);
    // Stepping right off a wrapped line lands at the next line's start, left off it before the space.
    EXPECT_EQ(layout->Move_Visually(11, true).Pos, 12u);
    EXPECT_EQ(layout->Move_Visually(12, false).Pos, 11u);
}

TEST_F(Uniscribe_Layout, RightAlignedLinesEndAtTheWrapWidth)
{
    const int32_t wrap = Width_Of(u"hello world") + 10;
    const auto layout = Laid_Out(u"שלום עולם שלום", true, wrap, Layout::Alignment::Right);
    const std::vector<Layout::Line> lines = layout->Lines();
    ASSERT_EQ(lines.size(), 2u) << layout->Size().cx;
    for (const Layout::Line& line : lines)
        EXPECT_EQ(line.Extent.Right, wrap);
    // The first letter stands at the right edge, and the caret before it too.
    EXPECT_EQ(layout->Caret(0).Left, wrap);
}

TEST_F(Uniscribe_Layout, EmptyTextHasOneLineOfTheFontsHeight)
{
    const auto layout = Laid_Out(u"");
    ASSERT_EQ(layout->Lines().size(), 1u);
    EXPECT_EQ(layout->Size().cx, 0);
    EXPECT_GT(layout->Size().cy, 10);
    EXPECT_EQ(layout->Caret(0).Left, 0);
    EXPECT_EQ(layout->Position_At(30, 30).Pos, 0u);
    EXPECT_EQ(layout->Move_Visually(0, true).End, Layout::Step_End::After_End);
    EXPECT_TRUE(layout->Selection_Spans(0, 0, 0).empty());
}

TEST_F(Uniscribe_Layout, BoundariesMarkCaretStopsAndWordEnds)
{
    const std::u16string text = u"hi, a\U0001F600b";  // the face is a surrogate pair at 5 and 6
    const std::vector<uint8_t> flags = Layout::Boundaries(text);
    ASSERT_EQ(flags.size(), text.size() + 1);
    constexpr uint8_t C = Layout::Cursor_Position, S = Layout::Word_Start, E = Layout::Word_End;
    EXPECT_EQ(flags[0], C | S);
    EXPECT_EQ(flags[1], C);
    EXPECT_EQ(flags[2], C | E);
    EXPECT_EQ(flags[3], C);
    EXPECT_EQ(flags[4], C | S);
    EXPECT_EQ(flags[6], 0);  // between the halves of the pair
    EXPECT_TRUE(flags[text.size()] & C);
    // A lone surrogate and a NUL are characters of their own.
    const std::vector<uint8_t> odd = Layout::Boundaries(std::u16string(u"a\0\xD800z", 4));
    for (size_t i = 0; i <= 4; ++i)
        EXPECT_TRUE(odd[i] & C) << i;
}

}  // namespace
