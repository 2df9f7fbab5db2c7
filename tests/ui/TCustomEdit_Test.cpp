#include "Headless_Fixture.h"

#include "platform/TqClipboard.h"
#include "platform/TqMemory_Clipboard.h"
#include "ui/edits/TCustomMemo.h"
#include "ui/surface/TqRecording_Canvas.h"

#include <algorithm>

namespace {

// Hebrew shalom, Arabic salaam, e with a combining acute, and a face beyond the BMP.
const std::u16string Hebrew = u"\u05E9\u05DC\u05D5\u05DD";
const std::u16string Arabic = u"\u0633\u0644\u0627\u0645";
const std::u16string E_Acute = u"e\u0301";
const std::u16string Face = u"\U0001F600";

class TCustomEdit_Test : public Headless_Fixture {
protected:
    TCustomEdit_Test()
    {
        Set_Clipboard(nullptr);
        edit.Set_Parent(form.get());
        edit.SetBounds(10, 10, 200, 24);
        memo.Set_Parent(form.get());
        memo.SetBounds(10, 50, 200, 80);
        edit.SetFocus();
    }

    void Type(std::u16string_view text) { Host.Type(*form, text); }
    void Key(uint16_t key, TShiftState shift = 0) { Host.Press_Key(*form, key, shift); }
    // Every position the caret takes while walking with a key from where it stands, in order.
    std::vector<size_t> Walk(TCustomEdit& target, uint16_t key, size_t steps)
    {
        std::vector<size_t> seen;
        for (size_t i = 0; i < steps; ++i) {
            Key(key);
            seen.push_back(target.Caret());
        }
        return seen;
    }

    std::unique_ptr<TCustomForm> form = Make_Form(400, 300);
    TCustomEdit edit{nullptr};
    TCustomMemo memo{nullptr};
};

TEST_F(TCustomEdit_Test, ClustersMoveAndDeleteAsOneInEveryScript)
{
    const struct {
        const char* Name;
        std::u16string Text;
        std::vector<size_t> Stops;  // every cursor position, in the order of the text
    } cases[] = {
        {"latin", u"abc", {0, 1, 2, 3}},
        {"combining", u"a" + E_Acute + u"b", {0, 1, 3, 4}},
        {"surrogates", Face + u"x" + Face, {0, 2, 3, 5}},
        {"two marks", u"o\u0302\u0323" + Face, {0, 3, 5}},
        {"hebrew", Hebrew, {0, 1, 2, 3, 4}},
        {"arabic with mark", u"\u0633\u064E\u0644", {0, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        edit.Set_Text(c.Text);
        std::vector<size_t> all;
        for (size_t pos = 0; pos <= c.Text.size(); ++pos)
            if (edit.Layout().Is_Cursor_Position(pos))
                all.push_back(pos);
        EXPECT_EQ(all, c.Stops);
        // Backspace from the end takes one cluster at a time.
        Key(VK_END);
        std::vector<size_t> lengths{c.Text.size()};
        for (size_t i = 1; i < c.Stops.size(); ++i) {
            Host.Type(*form, u"\b");
            lengths.push_back(edit.Text().size());
        }
        std::vector<size_t> expected(c.Stops.rbegin(), c.Stops.rend());
        EXPECT_EQ(lengths, expected);
        // Delete forwards takes the same steps.
        edit.Set_Text(c.Text);
        std::vector<size_t> remaining{c.Text.size()};
        for (size_t i = 1; i < c.Stops.size(); ++i) {
            Key(VK_DELETE);
            remaining.push_back(edit.Text().size());
        }
        std::vector<size_t> expected_remaining;
        for (size_t stop : c.Stops)
            expected_remaining.push_back(c.Text.size() - stop);
        EXPECT_EQ(remaining, expected_remaining);
    }
}

TEST_F(TCustomEdit_Test, ArrowsMoveVisuallyThroughMixedReadingOrders)
{
    // Left to right with a Hebrew word inside: the caret walks the screen from left to right, so
    // through the Hebrew word its logical position runs backwards.
    edit.Set_Text(u"ab " + Hebrew + u" cd");
    Key(VK_HOME);
    const std::vector<size_t> rightwards = Walk(edit, VK_RIGHT, 10);
    EXPECT_EQ(rightwards.front(), 1u);
    EXPECT_EQ(rightwards.back(), 10u);
    // Every step goes right on the screen, never left.
    int32_t x = edit.Layout().Caret_Rect(0).Left;
    for (size_t pos : rightwards) {
        const int32_t next = edit.Layout().Caret_Rect(pos).Left;
        EXPECT_GE(next, x) << pos;
        x = next;
    }
    const auto descending = std::is_sorted(rightwards.begin() + 3, rightwards.begin() + 6, std::greater<size_t>());
    EXPECT_TRUE(descending) << "inside the Hebrew word the logical positions fall";

    // A right-to-left edit: Home is at the right edge, Left moves forwards through the text.
    edit.Set_Right_To_Left(true);
    edit.Set_Text(Arabic + u" " + Hebrew);
    Key(VK_HOME);
    const TRect start = edit.Caret_Client_Rect();
    EXPECT_GT(start.Left, edit.Width() / 2);
    EXPECT_EQ(Walk(edit, VK_LEFT, 4), (std::vector<size_t>{1, 2, 3, 4}));
    EXPECT_LT(edit.Caret_Client_Rect().Left, start.Left);
    Key(VK_LEFT, ssCtrl);
    EXPECT_EQ(edit.Caret(), 5u);
    Key(VK_RIGHT, ssCtrl);
    EXPECT_EQ(edit.Caret(), 0u);
}

TEST_F(TCustomEdit_Test, SelectionByKeysWordsAndMouse)
{
    edit.Set_Text(u"one two three");
    Key(VK_HOME);
    Key(VK_RIGHT, ssCtrl);
    EXPECT_EQ(edit.Caret(), 4u);
    Key(VK_RIGHT, ssCtrl | ssShift);
    EXPECT_EQ(edit.SelText(), u"two ");
    Key(VK_LEFT);  // collapses to the selection's start
    EXPECT_EQ(edit.Caret(), 4u);
    EXPECT_EQ(edit.SelLength(), 0u);
    Key(VK_END, ssShift);
    EXPECT_EQ(edit.SelText(), u"two three");
    Type(u"\x01");  // Ctrl+A
    EXPECT_EQ(edit.SelLength(), 13u);

    // Mouse: a click puts the caret, shift-click and dragging extend, a double click takes a word.
    const TRect caret_at_4 = edit.Layout().Caret_Rect(4);
    const TPoint origin{10 + 3, 22};
    edit.Set_SelStart(0);
    Host.Click(*form, {origin.X + caret_at_4.Left, origin.Y});
    EXPECT_EQ(edit.Caret(), 4u);
    Host.Mouse_Down(*form, {origin.X + edit.Layout().Caret_Rect(7).Left, origin.Y}, mbLeft, ssShift);
    Host.Mouse_Up(*form, {origin.X + edit.Layout().Caret_Rect(7).Left, origin.Y});
    EXPECT_EQ(edit.SelText(), u"two");
    Host.Mouse_Down(*form, {origin.X + 1, origin.Y});
    Host.Mouse_Move(*form, {origin.X + edit.Layout().Caret_Rect(3).Left, origin.Y}, ssLeft);
    Host.Mouse_Up(*form, {origin.X + edit.Layout().Caret_Rect(3).Left, origin.Y});
    EXPECT_EQ(edit.SelText(), u"one");
    form->Input().Mouse_Down(mbLeft, 0, {origin.X + edit.Layout().Caret_Rect(10).Left, origin.Y}, true);
    form->Input().Mouse_Up(mbLeft, 0, {origin.X + edit.Layout().Caret_Rect(10).Left, origin.Y});
    EXPECT_EQ(edit.SelText(), u"three");
}

TEST_F(TCustomEdit_Test, ClipboardUndoMaximumLengthAndReadOnly)
{
    edit.Set_Text(u"hello world");
    edit.Set_Selection(6, 5);
    Type(u"\x03");  // Ctrl+C
    EXPECT_EQ(Clipboard().Get_Text(), u"world");
    Type(u"\x18");  // Ctrl+X
    EXPECT_EQ(edit.Text(), u"hello ");
    Key(VK_HOME);
    Type(u"\x16");  // Ctrl+V
    EXPECT_EQ(edit.Text(), u"worldhello ");
    Type(u"\x1A");  // Ctrl+Z: the paste is undone, and again it comes back
    EXPECT_EQ(edit.Text(), u"hello ");
    Type(u"\x1A");
    EXPECT_EQ(edit.Text(), u"worldhello ");

    // A run of typing is one change to undo.
    edit.Set_Text(u"");
    Type(u"abc");
    Type(u"\x1A");
    EXPECT_EQ(edit.Text(), u"");

    // The maximum length counts units and never splits a cluster; a pasted line stops at its break.
    edit.Set_MaxLength(4);
    Clipboard().Set_Text(u"ab" + Face + u"cd\r\nnext");
    Type(u"\x16");
    EXPECT_EQ(edit.Text(), u"ab" + Face);
    edit.Set_Text(u"abc");
    Key(VK_END);
    Clipboard().Set_Text(Face);
    Type(u"\x16");
    EXPECT_EQ(edit.Text(), u"abc") << "a surrogate pair does not fit in one unit";
    Type(E_Acute);
    EXPECT_EQ(edit.Text(), u"abce");
    Type(u"\u0301");
    EXPECT_EQ(edit.Text(), u"abce") << "the combining mark has no room";
    edit.Set_MaxLength(0);

    // Password: shown as its character, never given to the clipboard.
    edit.Set_PasswordChar(u'*');
    edit.Set_Text(u"secret");
    Clipboard().Set_Text(u"kept");
    Type(u"\x01\x03");
    EXPECT_EQ(Clipboard().Get_Text(), u"kept");
    Type(u"\x18");
    EXPECT_EQ(edit.Text(), u"secret");
    EXPECT_EQ(Clipboard().Get_Text(), u"kept");

    // Read-only: copying works, changing does not.
    edit.Set_PasswordChar(0);
    edit.Set_ReadOnly(true);
    Type(u"\x01x\b\x16");
    Key(VK_DELETE);
    EXPECT_EQ(edit.Text(), u"secret");
    Type(u"\x03");
    EXPECT_EQ(Clipboard().Get_Text(), u"secret");
}

TEST_F(TCustomEdit_Test, PasswordPaintsItsCharacterAndTheCaretBlinks)
{
    edit.Set_PasswordChar(u'*');
    edit.Set_Text(u"ab" + Face);
    TqRecording_Canvas canvas;
    edit.Layout().Paint(canvas, {0, 0}, {0, 0, 200, 24}, 0, 0, {});
    const auto texts = canvas.Of(TqCanvas_Op::Draw_Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].Text, u"****");
    // The caret still steps over the pair as one.
    Key(VK_END);
    Key(VK_LEFT);
    EXPECT_EQ(edit.Caret(), 2u);

    EXPECT_TRUE(edit.Caret_Visible());
    Advance(530);
    EXPECT_FALSE(edit.Caret_Visible());
    Advance(530);
    EXPECT_TRUE(edit.Caret_Visible());
    memo.SetFocus();
    EXPECT_FALSE(edit.Caret_Visible());
}

TEST_F(TCustomEdit_Test, LongLineScrollsToKeepTheCaretInView)
{
    edit.Set_Text(std::u16string(200, u'm'));
    Key(VK_END);
    const TRect area = edit.Text_Area();
    TRect caret = edit.Caret_Client_Rect();
    EXPECT_GE(caret.Left, area.Left);
    EXPECT_LE(caret.Right, area.Right);
    EXPECT_GT(edit.Layout().Width(), area.Width());
    Key(VK_HOME);
    caret = edit.Caret_Client_Rect();
    EXPECT_EQ(caret.Left, area.Left);
}

TEST_F(TCustomEdit_Test, MemoLinesPagesWrapAndScrollBar)
{
    memo.SetFocus();
    memo.Set_ScrollBars(ssVertical);
    std::u16string text;
    for (int i = 0; i < 30; ++i)
        text += u"line " + std::u16string(1, char16_t(u'A' + i % 26)) + u"\r\n";
    memo.Set_Text(text + u"last");
    Key(VK_DOWN);
    EXPECT_EQ(memo.Caret(), 8u);  // "line A\r\n" is 8 units
    Key(VK_END);
    EXPECT_EQ(memo.Caret(), 14u);
    Key(VK_RIGHT);
    EXPECT_EQ(memo.Caret(), 16u) << "CR LF is one step";
    Key(VK_NEXT);
    EXPECT_GT(memo.Scroll_Y(), 0);
    const TRect caret = memo.Caret_Client_Rect();
    EXPECT_GE(caret.Top, memo.Text_Area().Top);
    EXPECT_LE(caret.Bottom, memo.Text_Area().Bottom);
    EXPECT_FALSE(memo.Scroll_Thumb().Empty());
    Key(VK_END, ssCtrl);
    EXPECT_EQ(memo.Caret(), memo.Text().size());
    EXPECT_EQ(memo.Scroll_Thumb().Bottom, memo.Scroll_Track().Bottom);

    // Enter and pasted lone line feeds become CR LF; Backspace after a break joins the lines.
    memo.Set_Text(u"ab");
    Key(VK_END, ssCtrl);
    Type(u"\r");
    Clipboard().Set_Text(u"x\ny");
    Type(u"\x16");
    EXPECT_EQ(memo.Text(), u"ab\r\nx\r\ny");
    Type(u"\b\b");
    EXPECT_EQ(memo.Text(), u"ab\r\nx");

    // A long paragraph wraps at the width and Up / Down keep the column.
    memo.Set_Text(std::u16string(60, u'w'));
    EXPECT_GT(memo.Layout().Height(), memo.Layout().Line_Height());
    Key(VK_HOME, ssCtrl);
    Key(VK_RIGHT);
    Key(VK_RIGHT);
    Key(VK_DOWN);
    const size_t below = memo.Caret();
    Key(VK_UP);
    EXPECT_EQ(memo.Caret(), 2u);
    EXPECT_GT(below, 2u);
}

TEST_F(TCustomEdit_Test, TypingRepaintsItsRowsAsAWholePaintWould)
{
    memo.SetFocus();
    memo.Set_ScrollBars(ssVertical);
    memo.Set_Text(u"first line\r\nsecond \u05E9\u05DC\u05D5\u05DD line\r\nthird line");
    memo.Set_SelStart(14);
    memo.Paint_Now();
    const TBitmap before = memo.Window_Image();
    Type(u"xy");
    memo.Paint_Now();
    const TBitmap typed = memo.Window_Image();
    memo.Invalidate();
    memo.Paint_Now();
    const TBitmap whole = memo.Window_Image();
    ASSERT_EQ(typed.Width(), whole.Width());
    EXPECT_TRUE(std::equal(typed.Pixels(), typed.Pixels() + int64_t(typed.Width()) * typed.Height(), whole.Pixels()));
    EXPECT_FALSE(std::equal(before.Pixels(), before.Pixels() + int64_t(before.Width()) * before.Height(),
                            typed.Pixels()));
}

TEST_F(TCustomEdit_Test, TypedTextArrivesAsUnitsAndPairsJoin)
{
    int changes = 0;
    edit.OnChange = [&](TComponent*) { ++changes; };
    Type(u"h\u00E9 " + Face + Hebrew);
    EXPECT_EQ(edit.Text(), u"h\u00E9 " + Face + Hebrew);
    EXPECT_EQ(changes, 8);
    // A lone half of a pair is dropped, not inserted.
    Type(u"\xD83D" u"a" u"\xDE00");
    EXPECT_EQ(edit.Text(), u"h\u00E9 " + Face + Hebrew + u"a");
}

}  // namespace
