/*
 * Checks the edit and memo controls inside a probe parent that collects the requests posted to it,
 * plus a second focusable probe used to take the focus away. Key presses and typing go through the
 * host form, and Requests pumps posted messages before draining the parent's list. The tests cover
 * character filtering for each data kind, thousands shortcuts, the editor-rule requests posted as
 * "code,sender" strings, memo line keys, focus colours and keyboard-layout switching, the password
 * look, read-only-disabled, and the memo search hooks.
 */
#include "Headless_Fixture.h"

#include "platform/Settings.h"
#include "platform/Text.h"
#include "support/Message_Pump.h"
#include "support/Settings_Guard.h"
#include "ui/controls/Skin.h"
#include "ui/edits/TqEdit.h"
#include "ui/edits/TqMemo.h"

namespace {

class TqEdit_Test : public Headless_Fixture {
protected:
    TqEdit_Test()
    {
        grid.SetBounds(0, 0, 380, 280);
        grid.Set_Parent(form.get());
        grid.TabStop = true;
        edit.Set_Parent(&grid);
        edit.SetBounds(10, 10, 150, 20);
        memo.Set_Parent(&grid);
        memo.SetBounds(10, 50, 200, 89);
        other.Set_Parent(form.get());
        other.SetBounds(0, 290, 20, 10);
        other.TabStop = true;
    }

    // The key goes to the host form, which delivers it to whichever control has the focus.
    void Key(uint16_t key, TShiftState shift = 0) { Host.Press_Key(*form, key, shift); }
    // The requests that reached the parent since the last call, as "code,sender".
    std::vector<std::string> Requests()
    {
        // Requests reach the parent as posted messages, so without pumping first the list would
        // miss the latest ones.
        Pump_Past_Posted();
        return grid.Take_Messages();
    }

    Settings_Guard settings;
    std::unique_ptr<TCustomForm> form = Make_Form(400, 300);
    Probe_Control grid{nullptr};
    Probe_Control other{nullptr};
    TqEdit edit{nullptr};
    TqMemo memo{nullptr};
};

TEST_F(TqEdit_Test, KindsFilterTypedCharactersAndGrowNumbers)
{
    // Each kind's typed text is compared with what survives its filter. For example, an integer
    // field drops the spaces and letters but keeps the comma and minus sign.
    const struct {
        TqDataType Kind;
        std::u16string Typed, Kept;
    } cases[] = {
        {qe_Integer, u"1,234 abc-5", u"1,234-5"},
        {qe_Date, u"12/05/2024 x", u"12/05/2024"},
        {qe_Hour, u"12:30 pm", u"12:30"},
        {qe_FixDT, u"1/2/2024 10:00z", u"1/2/2024 10:00"},
        {qe_Phone, u"+972 (3) 555-1234", u"+9723555-1234"},
        {qe_String, u"any\u05E9 text", u"any\u05E9 text"},
    };
    edit.SetFocus();
    for (const auto& c : cases) {
        edit.SetKind(c.Kind);
        edit.Set_Text(u"");
        // The trailing Tab and Escape are typed as well, and must not end up in the text.
        Host.Type(*form, c.Typed + u"\t\x1B");
        EXPECT_EQ(edit.Text(), c.Kept) << int(c.Kind);
    }
    edit.SetKind(qe_Integer);
    edit.Set_Text(u"12");
    // VK_A plus the letter offset gives the K key. K multiplies 12 by a thousand to give 12,000
    // and puts the caret at the end, offset 6.
    Key(VK_A + ('K' - 'A'));
    EXPECT_EQ(edit.Text(), u"12,000");
    EXPECT_EQ(edit.Caret(), 6u);
    // M multiplies by a million: 12,000 becomes 12,000,000,000.
    Key(VK_A + ('M' - 'A'));
    EXPECT_EQ(edit.Text(), u"12,000,000,000");
    // The upper-case setting also applies to a name field: typed "ab" is stored as "AB".
    edit.CharCase = ecUpperCase;
    edit.SetKind(qe_Name);
    edit.Set_Text(u"");
    Host.Type(*form, u"ab");
    EXPECT_EQ(edit.Text(), u"AB");
}

TEST_F(TqEdit_Test, EditorRulesPostEveryRequestWithItsSender)
{
    // With editor rules on, the edit reports itself as sender 1: code 11 when it gains the focus,
    // 10 when it loses it, 12 for a change, and 20 to 29 for the navigation keys below.
    edit.Enable_Innr_Editor_Rules = true;
    edit.SetFocus();
    EXPECT_EQ(Requests(), (std::vector<std::string>{"11,1"}));
    const struct {
        uint16_t Key;
        TShiftState Shift;
        const char* Request;
    } keys[] = {
        {VK_UP, 0, "20,1"},          {VK_DOWN, ssAlt, "21,1"},      {VK_TAB, 0, "22,1"},
        {VK_RETURN, 0, "23,1"},      {VK_ESCAPE, ssAlt, "24,1"},    {VK_F3, 0, "25,1"},
        {VK_TAB, ssShift, "26,1"},   {VK_RETURN, ssShift, "27,1"},  {VK_DOWN, ssCtrl, "28,1"},
        {VK_RETURN, ssCtrl, "29,1"},
    };
    // Each key in the table posts exactly one request and is swallowed, so even Tab leaves the
    // focus on the edit.
    for (const auto& k : keys) {
        Key(k.Key, k.Shift);
        EXPECT_EQ(Requests(), (std::vector<std::string>{k.Request})) << k.Key << "/" << k.Shift;
        EXPECT_TRUE(edit.Focused()) << "the key is consumed, Tab does not move the focus";
    }
    // Typing and Delete report a change; Delete reports it even when nothing changed.
    Host.Type(*form, u"ab");
    // Each typed character posts its own change request, so two characters give two.
    EXPECT_EQ(Requests(), (std::vector<std::string>{"12,1", "12,1"}));
    Key(VK_END);
    Key(VK_DELETE);
    EXPECT_EQ(Requests(), (std::vector<std::string>{"12,1"}));
    // Ctrl+B wraps the selected word, which stays selected inside the tags.
    edit.Set_Text(u"a word");
    // Selects "word" (start 2, length 4) so that Ctrl+B has something to wrap in <b> tags.
    edit.Set_Selection(2, 4);
    Key(VK_A + ('B' - 'A'), ssCtrl);
    EXPECT_EQ(edit.Text(), u"a <b>word</b>");
    EXPECT_EQ(edit.SelText(), u"word");
    // Drains the change requests caused by the wrap, so the next check sees only the focus loss.
    Requests();
    other.SetFocus();
    EXPECT_EQ(Requests(), (std::vector<std::string>{"10,1"}));

    // Without editor rules nothing is posted and Tab moves the focus on.
    edit.Enable_Innr_Editor_Rules = false;
    edit.SetFocus();
    Key(VK_TAB);
    EXPECT_TRUE(Requests().empty());
    // Tab now reaches the normal focus handling and moves the focus on.
    EXPECT_FALSE(edit.Focused());
}

TEST_F(TqEdit_Test, MemoRulesKeepEditingKeysAndSendTheirOwn)
{
    // The memo reports itself as sender 2. Tab, Escape and the modified Returns post requests;
    // Alt+Return posts code 23, which the edit sends for a plain Return.
    memo.Enable_Innr_Editor_Rules = true;
    memo.SetFocus();
    EXPECT_EQ(Requests(), (std::vector<std::string>{"11,2"}));
    const struct {
        uint16_t Key;
        TShiftState Shift;
        const char* Request;
    } keys[] = {
        {VK_TAB, 0, "22,2"},          {VK_ESCAPE, 0, "24,2"},       {VK_TAB, ssShift, "26,2"},
        {VK_RETURN, ssShift, "27,2"}, {VK_RETURN, ssCtrl, "29,2"},  {VK_RETURN, ssAlt, "23,2"},
    };
    for (const auto& k : keys) {
        Key(k.Key, k.Shift);
        EXPECT_EQ(Requests(), (std::vector<std::string>{k.Request})) << k.Key << "/" << k.Shift;
    }
    Key(VK_RETURN);
    Key(VK_UP);
    EXPECT_TRUE(Requests().empty());
    // The plain Return inserted a line break and Up only moved the caret, so neither posted
    // anything.
    EXPECT_EQ(memo.Text(), u"\r\n");

    memo.Set_Text(u"first\r\nsecond\r\nthird");
    // Offset 9 lies inside "second", which starts at 7 after "first\r\n". Ctrl+Y removes that
    // whole line with its break and leaves the caret at 7, the start of "third".
    memo.Set_SelStart(9);
    Key(VK_A + ('Y' - 'A'), ssCtrl);
    EXPECT_EQ(memo.Text(), u"first\r\nthird");
    EXPECT_EQ(memo.Caret(), 7u);
}

TEST_F(TqEdit_Test, FocusColoursLanguageAndCaret)
{
    // A right-to-left Hebrew application, with the host offering the US English (1033) and Hebrew
    // (1037) keyboard layouts.
    Settings().Right_To_Left = true;
    Settings().Application_Language = qe_Hebrew;
    Host.Layouts = {1033, 1037};
    // LocalLang makes the edit follow the application's language and so read right to left. A
    // money kind, or an explicit English override, turns that off again.
    edit.SetLocalLang(true);
    EXPECT_TRUE(edit.Right_To_Left());
    edit.SetKind(qe_Money);
    EXPECT_FALSE(edit.Right_To_Left()) << "numbers read left to right";
    edit.SetKind(qe_String);
    edit.Set_Other_Language_Then_Default(true, qe_English);
    EXPECT_FALSE(edit.Right_To_Left());
    // Clearing the override brings back the local language, which is why gaining the focus below
    // picks layout 1037.
    edit.Set_Other_Language_Then_Default(false, qe_English);

    EXPECT_EQ(edit.Color(), Edit_Face_Color);
    edit.Set_Text(u"abc");
    edit.SetFocus();
    EXPECT_EQ(edit.Color(), Skin_Focus_Color);
    EXPECT_EQ(Host.Layouts[Host.Layout_Index], 1037) << "the field's language switches the keyboard";
    EXPECT_EQ(edit.Caret(), 3u) << "without AutoSelect the caret goes to the end";
    EXPECT_EQ(edit.Caret_Client_Rect().Width(), 2);
    other.SetFocus();
    EXPECT_EQ(edit.Color(), Edit_Face_Color);

    memo.SetFocus();
    EXPECT_EQ(memo.Color(), Skin_Focus_Color);
    EXPECT_EQ(Host.Layouts[Host.Layout_Index], 1033) << "a memo without LocalLang types English";
    // Once the memo no longer manages its colour, losing the focus leaves the focus colour in
    // place.
    memo.Enable_Focus_Color = false;
    other.SetFocus();
    EXPECT_EQ(memo.Color(), Skin_Focus_Color) << "the colour stays when the memo does not manage it";
}

TEST_F(TqEdit_Test, PasswordFieldDrawsLargeBoldAndPlaceholderGoesWithText)
{
    edit.SetBounds(10, 10, 150, 28);
    // A password character makes the font 2 points larger and bold. MaxLength 10 keeps only the
    // first 10 of the 13 typed characters.
    edit.Set_PasswordChar(u'*');
    edit.Set_MaxLength(10);
    EXPECT_EQ(edit.Font().Size, Skin_Font_Size + 2);
    EXPECT_EQ(edit.Font().Style, fsBold);
    edit.Hint = u"Password";
    edit.Paint_Now();
    // While the text is empty, painting shows the Hint as a placeholder; once text is typed it no
    // longer does.
    EXPECT_TRUE(edit.Erase_Hint_Flag());
    edit.SetFocus();
    Host.Type(*form, u"0123456789abc");
    EXPECT_EQ(edit.Text(), u"0123456789");
    edit.Paint_Now();
    EXPECT_FALSE(edit.Erase_Hint_Flag());
    edit.Enable_Innr_Editor_Rules = true;
    edit.SetBounds(10, 10, 150, 29);
    EXPECT_EQ(edit.Font().Size, Skin_Font_Size) << "an in-place editor keeps the base size";
}

TEST_F(TqEdit_Test, ReadonlyDisabledKeepsTheWindowDisabledWhateverEnabledSays)
{
    edit.SetFocus();
    ASSERT_TRUE(edit.Focused());
    // Read-only-disabled overrides Enabled: Set_Enabled(true) cannot turn it back on. Clearing the
    // flag restores Enabled only if the control's own enabled state is true.
    edit.Set_Readonly_Disabled(true);
    EXPECT_FALSE(edit.Enabled());
    EXPECT_FALSE(edit.Focused()) << "a window that becomes disabled gives up the focus";
    edit.Set_Enabled(true);
    EXPECT_FALSE(edit.Enabled());
    edit.Set_Readonly_Disabled(false);
    EXPECT_TRUE(edit.Enabled());
    edit.Set_Enabled(false);
    edit.Set_Readonly_Disabled(false);
    EXPECT_FALSE(edit.Enabled());
}

TEST_F(TqEdit_Test, MemoSearchesAndReplacesThroughItsHooks)
{
    std::vector<std::u16string> messages;
    memo.Not_Found_Hook = [&](const std::u16string& message) { messages.push_back(message); };
    memo.Set_Text(u"Alpha beta ALPHA");
    // The hook fills in the search string and returns true to go ahead. Matching ignores case, so
    // "alpha" is found at 0 and then at 11. The third search fails, clears the selection and
    // reports through Not_Found_Hook.
    memo.Search_Text_Hook = [](std::u16string& search) {
        search = u"alpha";
        return true;
    };
    memo.Search_Dialog();
    EXPECT_EQ(memo.SelStart(), 0u);
    EXPECT_TRUE(memo.Search_Again());
    EXPECT_EQ(memo.SelStart(), 11u);
    EXPECT_FALSE(memo.Search_Again());
    EXPECT_EQ(memo.SelLength(), 0u);
    EXPECT_EQ(messages, (std::vector<std::u16string>{u"Search string not found."}));

    // The replace hook supplies both the old and the new value; returning true makes the
    // replacement.
    memo.Replace_Text_Hook = [](std::u16string& old_value, std::u16string& new_value) {
        old_value = u"beta";
        new_value = u"gamma";
        return true;
    };
    memo.Search_And_Replace_Dialog();
    EXPECT_EQ(memo.Text(), u"Alpha gamma ALPHA");
    memo.Set_Text_Filtered(u"  a   b \r\n c ");
    // Set_Text_Filtered stores what Clean_White_Space returns for the same text with true.
    EXPECT_EQ(memo.Text(), Clean_White_Space(u"  a   b \r\n c ", true));
}

}  // namespace
