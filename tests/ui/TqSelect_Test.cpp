// TqSelect on the headless host: values brought to their kind, the drop-down list chosen from by keys,
// mouse and typed search, every way the drop-down closes, the calendar of date kinds with its limits,
// the Bool toggle, typing into the inner edit, placement on the work area, the requests of the
// editor rules, and OnChange once per change made by the user, never for the program's own.

#include "Headless_Fixture.h"

#include "platform/Date_Time.h"
#include "platform/Dates.h"
#include "platform/Settings.h"
#include "support/Message_Pump.h"
#include "support/Settings_Guard.h"
#include "ui/controls/Skin.h"
#include "ui/edits/TqEdit.h"
#include "ui/edits/TqMonth_Calendar.h"
#include "ui/edits/TqSelect.h"
#include "ui/edits/TqSelect_List.h"
#include "ui/windows/TScreen.h"

namespace {

// Turns a calendar date into the day serial the calendar methods use.
int32_t Day(int year, int month, int day) { return int32_t(Encode_Date(year, month, day)); }

class TqSelect_Test : public Headless_Fixture {
protected:
    TqSelect_Test()
    {
        // Dates are shown day first, for example 05/03/2024.
        Settings().Day_Before_Month = true;
        // A single 1024 by 768 monitor whose work area ends at y=740 decides where the drop-down
        // opens.
        Host.Monitor_List = {TqMonitor{{0, 0, 1024, 768}, {0, 0, 1024, 740}, true}};
        grid.SetBounds(0, 0, 380, 250);
        grid.Set_Parent(form.get());
        select.Set_Name(u"Support_Select");
        select.Set_Parent(&grid);
        // The grid sits at the form's origin, so form x is 10 plus select x. The select is 121
        // wide and 20 high, with its arrow near x=10+121-8.
        select.SetBounds(10, 10, 121, 20);
        // The fake clock drives the guard between toggles and the focus watch.
        select.Set_Clock(&Clock);
        select.Today = [] { return TDateTime(Day(2024, 3, 12)); };
        // Stores the text at each OnChange, so a test can check both how many changes came and
        // what they held.
        select.OnChange = [this](TComponent*) { changes.push_back(select.Text()); };
        // Four items, at indexes 0 to 3.
        select.Items().Load_List_From_String(u"Ann\r\nBen\r\nCarmen\r\nDavid");
        other.Set_Parent(form.get());
        other.SetBounds(0, 260, 40, 20);
        // A tab stop outside the select, for the paths where focus leaves.
        other.TabStop = true;
    }

    // Keys go to the active form, which is the drop-down window while the list is open.
    void Key(uint16_t key, TShiftState shift = 0) { Host.Press_Key(*Screen().Active_Form(), key, shift); }
    // Opens the drop-down by the keyboard, a third of a second after any earlier toggle.
    void Open()
    {
        // 400 ms passes the third-of-a-second guard that follows any earlier toggle.
        Advance(400);
        select.SetFocus();
        Key(VK_DOWN, ssCtrl);
        Settle();
        ASSERT_TRUE(select.Dropped_Down());
    }
    // Lets the requests and the change notices they cause arrive.
    void Settle()
    {
        // Several turns, because a request handled on one turn can post a further notice for the
        // next.
        for (int turn = 0; turn < 4; ++turn)
            Pump_Past_Posted();
    }
    // A click on a row of the open list, in the drop-down window's coordinates.
    void Click_Row(int row)
    {
        const int32_t pitch = select.List()->Row_Pitch();
        // Row y is 1 plus row*pitch plus half a pitch, so the click lands in the middle of the
        // row.
        Host.Click(*select.Layer_Form(), {20, 1 + row * pitch + pitch / 2});
    }
    std::vector<std::string> Requests()
    {
        Settle();
        // The grid collects the select's requests as strings of request and sender.
        return grid.Take_Messages();
    }

    Settings_Guard settings;
    std::unique_ptr<TCustomForm> form = Make_Form(400, 300);
    Probe_Control grid{nullptr};
    Probe_Control other{nullptr};
    TqSelect select{nullptr};
    std::vector<std::u16string> changes;
};

TEST_F(TqSelect_Test, ProgramValuesAreNormalisedAndFireNothing)
{
    const struct {
        TqDataType Kind;
        uint16_t MaxLength;
        std::u16string Given, Shown;
    } cases[] = {
        {qe_Money, 0, u"1234.5", u"1,234.50"},
        {qe_Integer, 0, u"12ab3", u"123"},
        {qe_String, 5, u"abcdefgh", u"abcde"},
        {qe_Date, 0, u"2024-03-05", u"05/03/2024"},
        {qe_Date, 0, u"not a date", u""},
        {qe_Hour, 0, u"7:05", u"07:05:00"},
    };
    for (const auto& c : cases) {
        select.Set_Kind(c.Kind);
        select.Set_MaxLength(c.MaxLength);
        select.Set_Text(c.Given);
        EXPECT_EQ(select.Text(), c.Shown) << int(c.Kind);
        EXPECT_TRUE(select.Items().Empty()) << "a new kind clears the items";
    }
    select.Set_Kind(qe_Bool);
    // Bool fills in its own two items, No then Yes.
    EXPECT_EQ(select.Items().Text(), u"No\r\nYes");
    select.Set_ItemIndex(1);
    EXPECT_EQ(select.Text(), u"Yes");
    // An index outside the items gives empty text.
    select.Set_ItemIndex(7);
    EXPECT_EQ(select.Text(), u"");
    Settle();
    // None of these program changes fired OnChange, even after the loop ran.
    EXPECT_TRUE(changes.empty());
}

TEST_F(TqSelect_Test, ChoosingFromTheListByKeysAndMouseFiresOnceAfterTheMessage)
{
    select.Set_Text(u"ben");
    EXPECT_EQ(select.ItemIndex(), 1) << "found without case";
    Open();
    TqSelect_List& list = *select.List();
    EXPECT_TRUE(list.Focused());
    EXPECT_EQ(list.Cursor(), 1);
    EXPECT_EQ(list.Name(), u"Support_Select_ListBox");
    EXPECT_TRUE(select.Button_Down());
    // The cursor moves from Ben, 1, to Carmen, 2.
    Key(VK_DOWN);
    Key(VK_RETURN);
    // The list's request and then the change notice arrive from the loop: nothing has changed yet.
    EXPECT_TRUE(changes.empty());
    Settle();
    EXPECT_EQ(changes, std::vector<std::u16string>{u"Carmen"});
    EXPECT_FALSE(select.Dropped_Down());
    EXPECT_TRUE(select.Focused());
    // The select takes the focus back and shows its focus colour.
    EXPECT_EQ(select.Color(), Skin_Focus_Color);

    Open();
    // Row 3 is David.
    Click_Row(3);
    Settle();
    EXPECT_EQ(select.Text(), u"David");
    // The same item again is no change.
    Open();
    Click_Row(3);
    Settle();
    EXPECT_EQ(changes, (std::vector<std::u16string>{u"Carmen", u"David"}));
    EXPECT_EQ(Requests(), std::vector<std::string>{}) << "no requests without the editor rules";
}

TEST_F(TqSelect_Test, TypedSearchMovesToBeginningThenContaining)
{
    // Adam 0, Tomas 1, Marta 2, mark 3, Samuel 4.
    select.Items().Load_List_From_String(u"Adam\nTomas\nMarta\nmark\nSamuel");
    Open();
    TqSelect_List& list = *select.List();
    Host.Type(*select.Layer_Form(), u"ma");
    EXPECT_EQ(list.Cursor(), 2) << "Marta begins with ma";
    EXPECT_EQ(list.Search_Text(), u"ma");
    // F3 finds the next item containing the search text, ignoring case (mark), and past the end
    // wraps to Tomas.
    Key(VK_F1 + 2);
    EXPECT_EQ(list.Cursor(), 3) << "F3: the next item containing ma";
    Key(VK_F1 + 2);
    EXPECT_EQ(list.Cursor(), 1) << "wrapping round to Tomas";
    // Backspace then u gives mu. No item begins with it, so the search falls back to one
    // containing it.
    Host.Type(*select.Layer_Form(), u"\bu");
    EXPECT_EQ(list.Cursor(), 4) << "mu is only contained in Samuel";
    // With the search text empty the cursor goes back to the first row.
    Host.Type(*select.Layer_Form(), u"\b\b");
    EXPECT_EQ(list.Search_Text(), u"");
    EXPECT_EQ(list.Cursor(), 0);
}

TEST_F(TqSelect_Test, EveryClosingPath)
{
    struct Path {
        const char* Name;
        std::function<void()> Close;
        TWinControl* Focus_After;
    };
    // Each path names how the list closes and where the focus must end. The disabled path leaves
    // no control focused.
    const Path paths[] = {
        {"Escape", [&] { Key(VK_ESCAPE); }, &select},
        {"Tab", [&] { Key(VK_TAB); }, &other},
        {"click outside", [&] { Host.Click(*form, {300, 200}); }, &select},
        {"focus lost to another control", [&] { other.SetFocus(); }, &other},
        {"second toggle on the arrow", [&] { Host.Click(*form, {10 + 121 - 8, 20}); }, &select},
        {"disabled", [&] { select.Set_Enabled(false); }, nullptr},
        {"resized", [&] { select.Set_Width(150); }, &select},
        {"language changed", [&] { select.Set_Other_Language_Then_Default(true, qe_Hebrew); }, &select},
    };
    for (const Path& path : paths) {
        // Enabled again on each round, because the disabled path leaves the select off.
        select.Set_Enabled(true);
        Open();
        path.Close();
        Settle();
        EXPECT_FALSE(select.Dropped_Down()) << path.Name;
        EXPECT_FALSE(select.Button_Down()) << path.Name;
        EXPECT_EQ(Screen().Focused(), path.Focus_After) << path.Name;
        // The focus colour shows only when the select keeps the focus; otherwise the plain colour.
        EXPECT_EQ(select.Color(), path.Focus_After == &select ? Skin_Focus_Color : 0xF2F2F2) << path.Name;
        // Closing without a choice never fires OnChange.
        EXPECT_TRUE(changes.empty()) << path.Name;
    }

    // The press that closed the list does not open it again, nor does one within a third of a second.
    select.Set_Enabled(true);
    Open();
    // This click closes the open list. The next one, at once, falls inside the guard and does not
    // reopen it. After 400 ms a click opens it again.
    Host.Click(*form, {10 + 60, 20});
    EXPECT_FALSE(select.Dropped_Down());
    Host.Click(*form, {10 + 60, 20});
    EXPECT_FALSE(select.Dropped_Down());
    Advance(400);
    Host.Click(*form, {10 + 60, 20});
    EXPECT_TRUE(select.Dropped_Down());

    // A select freed while open takes its window with it.
    select.Close_Drop_Down();
    Settle();
    auto doomed = std::make_unique<TqSelect>(nullptr);
    doomed->Set_Parent(&grid);
    doomed->Items().Load_List_From_String(u"x\ny");
    doomed->Set_Clock(&Clock);
    Advance(400);
    doomed->SetFocus();
    doomed->Toggle_Drop_Down();
    ASSERT_TRUE(doomed->Dropped_Down());
    const size_t forms = Screen().Forms().size();
    doomed.reset();
    Settle();
    // Freeing the open select removes its drop-down form, leaving one form fewer.
    EXPECT_EQ(Screen().Forms().size(), forms - 1);
}

TEST_F(TqSelect_Test, TheFocusWatchClosesWhenNoPartHasTheFocus)
{
    Open();
    // The list's own notice goes elsewhere: only the timer can see the focus leave.
    select.List()->Requests_Target = &other;
    Screen().Set_Focus(nullptr);
    EXPECT_TRUE(select.Dropped_Down());
    // The watch sees the focus gone within 100 ms and closes the list.
    Advance(100);
    EXPECT_FALSE(select.Dropped_Down());
    EXPECT_EQ(select.Color(), 0xF2F2F2u);
    // While a part holds the focus the watch goes on.
    Open();
    // Five ticks with the list focused keep it open.
    for (int tick = 0; tick < 5; ++tick)
        Advance(100);
    EXPECT_TRUE(select.Dropped_Down());
}

TEST_F(TqSelect_Test, NothingOpensWithoutItemsUnlessDates)
{
    select.Items().Clear();
    Advance(400);
    // Without items a click only focuses the select.
    Host.Click(*form, {10 + 60, 20});
    EXPECT_FALSE(select.Dropped_Down());
    EXPECT_TRUE(select.Focused());
    // Week is a date kind, so a calendar opens even with no items, in a 254 by 209 window.
    select.Set_Kind(qe_Week);
    Advance(400);
    Host.Click(*form, {10 + 60, 20});
    ASSERT_TRUE(select.Dropped_Down());
    EXPECT_NE(select.Calendar(), nullptr);
    EXPECT_EQ(select.Layer_Form()->Width(), 254);
    EXPECT_EQ(select.Layer_Form()->Height(), 209);
}

TEST_F(TqSelect_Test, TheCalendarChoosesWithinTheLimitsFormattedByKind)
{
    const struct {
        TqDataType Kind;
        std::u16string Value;
        uint16_t Key;
        std::u16string Chosen;
    } cases[] = {
        {qe_Date, u"15/03/2024", VK_RIGHT, u"16/03/2024"},
        {qe_Date, u"", VK_LEFT, u"11/03/2024"},
        {qe_FixDT, u"29/02/2024 13:45:10", VK_NEXT, u"29/03/2024 13:45:10"},
        {qe_Week, u"10/2024", VK_DOWN, u"11/2024"},
        {qe_Month, u"March 2024", VK_NEXT, u"April 2024"},
    };
    for (const auto& c : cases) {
        select.Set_Kind(c.Kind);
        select.Set_Text(c.Value);
        Open();
        ASSERT_NE(select.Calendar(), nullptr);
        Key(c.Key);
        Key(VK_RETURN);
        Settle();
        EXPECT_EQ(select.Text(), c.Chosen) << int(c.Kind);
        EXPECT_FALSE(select.Dropped_Down());
        EXPECT_TRUE(select.Focused());
    }
    // Each calendar choice fired OnChange exactly once.
    EXPECT_EQ(changes.size(), std::size(cases));

    select.Set_Kind(qe_Date);
    select.Set_Text(u"15/03/2024");
    // Limits of 14 to 20 March are handed to the calendar when it opens.
    select.Date_MaxCheck_ = true;
    select.Date_Maximum_ = Day(2024, 3, 20);
    select.Date_MinCheck_ = true;
    select.Date_Minimum_ = Day(2024, 3, 14);
    Open();
    TqMonth_Calendar& calendar = *select.Calendar();
    EXPECT_EQ(calendar.Name(), u"Support_Select_Calendar");
    EXPECT_FALSE(calendar.Day_Allowed(Day(2024, 3, 21)));
    // End would reach 31 March but is held at the maximum.
    Key(VK_END);
    Key(VK_RETURN);
    Settle();
    EXPECT_EQ(select.Text(), u"20/03/2024");
}

TEST_F(TqSelect_Test, BoolTogglesAtItsCheckBoxAndOnSpace)
{
    select.Set_Kind(qe_Bool);
    // A new Bool value starts as No.
    ASSERT_EQ(select.Text(), u"No");
    const struct {
        bool Rtl;
        int32_t X;
        bool Toggles;
    } presses[] = {
        {false, 5, true}, {false, 19, true}, {false, 4, false}, {false, 20, false},
        {true, 121 - 1 - 5, true}, {true, 121 - 1 - 19, true}, {true, 121 - 1 - 20, false}, {true, 10, false},
    };
    for (const auto& p : presses) {
        select.Set_Other_Language_Then_Default(p.Rtl, qe_Hebrew);
        const std::u16string before = select.Text();
        // Passes the toggle guard, so every press counts.
        Advance(400);
        Host.Click(*form, {10 + p.X, 20});
        EXPECT_EQ(select.Text() != before, p.Toggles) << p.Rtl << " x " << p.X;
        EXPECT_EQ(select.Dropped_Down(), !p.Toggles) << p.Rtl << " x " << p.X;
        // Closes any list a press opened, ready for the next press.
        select.Close_Drop_Down();
    }
    Key(VK_SPACE);
    Settle();
    // Four toggling presses plus Space make five changes.
    EXPECT_EQ(changes.size(), 5u) << "four presses and Space, each once";
    EXPECT_EQ(changes.back(), select.Text());
}

TEST_F(TqSelect_Test, TypedTextBecomesTheValueWhenTheEditIsLeft)
{
    select.Set_Kind(qe_Money);
    select.Set_Text(u"5");
    select.Set_EditEnabled(true);
    TqEdit& edit = *select.Inner_Edit();
    EXPECT_EQ(edit.Name(), u"Support_Select_Edit");
    // The edit sits inside a 1-pixel frame and leaves Skin_Scroll_Size for the button strip: width
    // 121-Skin_Scroll_Size-2, height 18.
    EXPECT_EQ(edit.BoundsRect(), (TRect{1, 1, 1 + 121 - Skin_Scroll_Size - 2, 19}));
    EXPECT_EQ(edit.Text(), u"5.00");
    select.SetFocus();
    EXPECT_TRUE(edit.Focused()) << "the focus moves into the edit";
    edit.SelectAll();
    Host.Type(*form, u"1234.5x");
    // The x is not taken; the raw text stays 1234.5 until the edit is left.
    EXPECT_EQ(select.Text(), u"1234.5");
    Settle();
    EXPECT_TRUE(changes.empty()) << "typing is no change yet";
    // Leaving by Tab shapes the value to 1,234.50 and fires OnChange once.
    Key(VK_TAB);
    Settle();
    EXPECT_TRUE(other.Focused());
    EXPECT_EQ(changes, std::vector<std::u16string>{u"1,234.50"});
    EXPECT_EQ(edit.Text(), u"1,234.50");

    // The list hides the edit while open and shows it again after.
    select.Set_Kind(qe_String);
    select.Items().Load_List_From_String(u"one\ntwo");
    Open();
    EXPECT_FALSE(edit.Visible());
    Key(VK_ESCAPE);
    Settle();
    EXPECT_TRUE(edit.Visible());
    EXPECT_TRUE(edit.Focused());
    select.Set_Enabled(false);
    // Disabling the select hides the edit, and enabling it shows the edit again.
    EXPECT_FALSE(edit.Visible());
    select.Set_Enabled(true);
    EXPECT_TRUE(edit.Visible());
    select.SetFocus();
    ASSERT_TRUE(edit.Focused());
    // Turning the edit off removes it, and the focus stays with the select.
    select.Set_EditEnabled(false);
    EXPECT_EQ(select.Inner_Edit(), nullptr);
    EXPECT_TRUE(select.Focused()) << "the keyboard stays with the select";
}

TEST_F(TqSelect_Test, TheDropDownIsPlacedOnTheWorkArea)
{
    // Sixteen items, more than the drop-down shows at once.
    for (int i = 0; i < 16; ++i)
        select.Items().Add(u"Agent " + std::u16string(size_t(i % 3 + 1), u'x'));
    Open();
    const int32_t pitch = select.List()->Row_Pitch();
    TRect layer = select.Layer_Form()->BoundsRect();
    const TPoint origin = select.ClientToScreen({0, 0});
    // It opens just below the 20-high select, aligned with its left edge.
    EXPECT_EQ(layer.Top, origin.Y + 20) << "below the select";
    EXPECT_EQ(layer.Left, origin.X);
    // The height is capped at 12 rows plus 2.
    EXPECT_EQ(layer.Height(), pitch * 12 + 2) << "at most twelve rows";
    EXPECT_EQ(select.Layer_Form()->Name(), u"Support_Select_LayerForm");
    Key(VK_ESCAPE);
    Settle();

    // Near the bottom of the work area it opens above; right to left a wide list keeps the right edge.
    form->SetBounds(500, 600, 400, 300);
    select.Items().Add(u"A very long agent name that is wider than the select");
    select.Set_Other_Language_Then_Default(true, qe_Hebrew);
    Open();
    layer = select.Layer_Form()->BoundsRect();
    const TPoint low = select.ClientToScreen({0, 0});
    EXPECT_EQ(layer.Bottom, low.Y);
    EXPECT_GT(layer.Width(), 121);
    // Right to left, a list wider than the select keeps its right edge on the select's right edge.
    EXPECT_EQ(layer.Right, low.X + 121);
}

TEST_F(TqSelect_Test, EditorRulesPostRequestsWithSenderFour)
{
    select.SetEnable_Innr_Editor_Rules(true);
    select.SetFocus();
    // With the rules on, taking the focus sends request 11 from sender 4.
    EXPECT_EQ(Requests(), std::vector<std::string>{"11,4"});
    const struct {
        uint16_t Key;
        TShiftState Shift;
        std::string Request;
    } cases[] = {
        {VK_UP, 0, "20,4"},          {VK_DOWN, 0, "21,4"},          {VK_TAB, 0, "22,4"},
        {VK_RETURN, 0, "23,4"},      {VK_RETURN, ssAlt, "23,4"},    {VK_ESCAPE, 0, "24,4"},
        {VK_TAB, ssShift, "26,4"},   {VK_RETURN, ssShift, "27,4"},  {VK_RETURN, ssCtrl, "29,4"},
    };
    for (const auto& c : cases) {
        Key(c.Key, c.Shift);
        EXPECT_EQ(Requests(), std::vector<std::string>{c.Request}) << c.Key << "+" << c.Shift;
        EXPECT_TRUE(select.Focused());
    }
    // A choice under the rules: the close notice (14) at once, then the choice (12); no OnChange.
    Open();
    // Drains what opening the list sent.
    Requests();
    Key(VK_DOWN);
    Key(VK_RETURN);
    Settle();
    // The close notice 14 comes at once, then the focus return 11, then the choice 12. With no
    // value yet, Down lands on the first item, Ann. Under the rules the choice goes out as a
    // request and OnChange stays silent.
    EXPECT_EQ(Requests(), (std::vector<std::string>{"14,4", "11,4", "12,4"}));
    EXPECT_EQ(select.Text(), u"Ann");
    EXPECT_TRUE(changes.empty());
    // Leaving for another control.
    other.SetFocus();
    EXPECT_EQ(Requests(), std::vector<std::string>{"10,4"});
}

TEST_F(TqSelect_Test, TheInnerEditsRequestsGoOnAsTheSelects)
{
    // Two keyboard layouts are available; the field's language decides which one is used.
    Host.Layouts = {1033, 1037};
    select.Set_Other_Language_Then_Default(true, qe_Hebrew);
    select.SetEnable_Innr_Editor_Rules(true);
    select.Set_EditEnabled(true);
    select.SetFocus();
    EXPECT_TRUE(select.Inner_Edit()->Focused());
    EXPECT_EQ(Host.Keyboard_Layout(), 1037) << "the keyboard of the field's language";
    // Right to left the button strip is on the left, so the edit starts after it.
    EXPECT_EQ(select.Inner_Edit()->Left(), Skin_Scroll_Size + 1) << "right to left, the strip is on the left";
    EXPECT_EQ(Requests(), std::vector<std::string>{"11,4"});
    const struct {
        uint16_t Key;
        TShiftState Shift;
        std::string Request;
    } cases[] = {
        {VK_RETURN, 0, "23,4"}, {VK_RETURN, ssShift, "27,4"}, {VK_RETURN, ssCtrl, "29,4"},
        {VK_TAB, 0, "22,4"},    {VK_TAB, ssShift, "26,4"},
    };
    for (const auto& c : cases) {
        Key(c.Key, c.Shift);
        EXPECT_EQ(Requests(), std::vector<std::string>{c.Request}) << c.Key << "+" << c.Shift;
        // After each request the focus is still in the inner edit.
        EXPECT_TRUE(select.Inner_Edit()->Focused());
    }
    // Ctrl+Down in the edit opens the list; Escape there closes it with the notice first.
    Advance(400);
    Key(VK_DOWN, ssCtrl);
    Settle();
    ASSERT_TRUE(select.Dropped_Down());
    // Opening the list from the edit sends no request.
    EXPECT_EQ(Requests(), std::vector<std::string>{});
    Key(VK_ESCAPE);
    const std::vector<std::string> closing = Requests();
    ASSERT_FALSE(closing.empty());
    // Escape in the list sends the close notice 14 first and the Escape request 24 last.
    EXPECT_EQ(closing.front(), "14,4");
    EXPECT_EQ(closing.back(), "24,4");
    EXPECT_TRUE(select.Inner_Edit()->Focused());
}

}  // namespace
