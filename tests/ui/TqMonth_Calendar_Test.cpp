// The month calendar on the headless host: moves by keys across month and year ends (leap years
// too), limits that grey days out and hold the cursor, the requests it sends, and hit tests in both
// reading directions.

#include "Headless_Fixture.h"

#include "platform/Date_Time.h"
#include "platform/Dates.h"
#include "platform/Settings.h"
#include "platform/Unicode.h"
#include "support/Message_Pump.h"
#include "support/Settings_Guard.h"
#include "ui/edits/Edit_Rules.h"
#include "ui/edits/TqMonth_Calendar.h"
#include "ui/surface/TqRecording_Canvas.h"

#include <algorithm>

namespace {

// Turns a calendar date into the int32_t day serial that the calendar's day methods take and
// return.
int32_t Day(int year, int month, int day) { return int32_t(Encode_Date(year, month, day)); }

// A calendar whose paints are recorded instead of drawn.
class Recording_Calendar : public TqMonth_Calendar {
public:
    using TqMonth_Calendar::TqMonth_Calendar;

    // Paints now; what that paint drew.
    std::vector<TqCanvas_Record> Paint_Records()
    {
        // Records are cleared first, so the result holds only this paint's operations, gathered
        // from every canvas made so far.
        for (TqRecording_Canvas* canvas : Canvases)
            canvas->Records.clear();
        Paint_Now();
        std::vector<TqCanvas_Record> records;
        for (TqRecording_Canvas* canvas : Canvases)
            records.insert(records.end(), canvas->Records.begin(), canvas->Records.end());
        return records;
    }
    // The weekday headings, left to right.
    std::vector<std::u16string> Headings()
    {
        std::vector<TqCanvas_Record> texts;
        // The headings are the texts drawn in the row whose top is at y=28.
        for (const TqCanvas_Record& record : Paint_Records())
            if (record.Op == TqCanvas_Op::Draw_Text && record.Rect.Top == 28)
                texts.push_back(record);
        // Sorted by left edge, so the list reads left to right whatever order the texts were drawn
        // in.
        std::sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) { return a.Rect.Left < b.Rect.Left; });
        std::vector<std::u16string> out;
        for (const TqCanvas_Record& record : texts)
            out.push_back(record.Text);
        return out;
    }

protected:
    // Every bitmap canvas the calendar asks for is a recording one. The pointer is kept in
    // Canvases while ownership passes to the caller.
    std::unique_ptr<TCanvas> Make_Bitmap_Canvas(TBitmap&) override
    {
        auto canvas = std::make_unique<TqRecording_Canvas>();
        Canvases.push_back(canvas.get());
        return canvas;
    }

private:
    // Non-owning pointers to every canvas handed out, in the order they were made.
    std::vector<TqRecording_Canvas*> Canvases;
};

class TqMonth_Calendar_Test : public Headless_Fixture {
protected:
    TqMonth_Calendar_Test()
    {
        // Weeks start on Sunday, so 1 March 2024, a Friday, sits in the sixth column.
        Settings().Week_Starts_Sunday = true;
        owner.SetBounds(0, 0, 300, 260);
        owner.Set_Parent(form.get());
        // Today is fixed at 12 March 2024, so the empty-value start day and the today frame do not
        // depend on the real clock.
        calendar.Today = [] { return TDateTime(Day(2024, 3, 12)); };
        calendar.Set_Parent(&owner);
        calendar.SetBounds(10, 10, 250, 205);
        calendar.SetFocus();
        // Drops what the owner collected during setup, so later checks see only what the test's
        // own actions caused.
        owner.Take_Events();
    }

    // The key goes to the form, which passes it to the focused calendar.
    void Key(uint16_t key, TShiftState shift = 0) { Host.Press_Key(*form, key, shift); }
    std::vector<std::string> Requests()
    {
        // Requests reach the owner only when the loop runs, so the posted calls are pumped first.
        Pump_Past_Posted();
        return owner.Take_Messages();
    }
    TPoint Centre_Of(int32_t day) const
    {
        const TRect r = calendar.Day_Rect(day);
        return {r.Left + r.Width() / 2, r.Top + r.Height() / 2};
    }
    // Converts calendar coordinates to form coordinates by adding the calendar's Left and Top.
    void Click_At(TPoint point) { Host.Click(*form, {calendar.Left() + point.X, calendar.Top() + point.Y}); }

    Settings_Guard settings;
    std::unique_ptr<TCustomForm> form = Make_Form(320, 280);
    Probe_Control owner{nullptr};
    TqMonth_Calendar calendar{nullptr};
};

TEST_F(TqMonth_Calendar_Test, KeysMoveAcrossMonthAndYearEnds)
{
    // Rtl flips Left into a move forward, so 10 January goes to 11. Page Down keeps the day number
    // but clamps it to the month's length: 31 January goes to 29 February in 2024 and to 28
    // February in 2023. Ctrl+Page Down moves a year, so 29 February 2024 becomes 28 February 2025.
    // End goes to the month's last day: 2100 is not a leap year and 2000 is.
    const struct {
        int32_t From;
        uint16_t Key;
        TShiftState Shift;
        bool Rtl;
        int32_t To;
    } cases[] = {
        {Day(2024, 1, 31), VK_RIGHT, 0, false, Day(2024, 2, 1)},
        {Day(2024, 3, 1), VK_LEFT, 0, false, Day(2024, 2, 29)},
        {Day(2023, 3, 1), VK_LEFT, 0, false, Day(2023, 2, 28)},
        {Day(2024, 1, 10), VK_LEFT, 0, true, Day(2024, 1, 11)},
        {Day(2023, 12, 28), VK_DOWN, 0, false, Day(2024, 1, 4)},
        {Day(2024, 1, 3), VK_UP, 0, false, Day(2023, 12, 27)},
        {Day(2024, 1, 31), VK_NEXT, 0, false, Day(2024, 2, 29)},
        {Day(2023, 1, 31), VK_NEXT, 0, false, Day(2023, 2, 28)},
        {Day(2024, 1, 15), VK_PRIOR, 0, false, Day(2023, 12, 15)},
        {Day(2024, 2, 29), VK_NEXT, ssCtrl, false, Day(2025, 2, 28)},
        {Day(2024, 2, 17), VK_HOME, 0, false, Day(2024, 2, 1)},
        {Day(2024, 2, 2), VK_END, 0, false, Day(2024, 2, 29)},
        {Day(2100, 2, 2), VK_END, 0, false, Day(2100, 2, 28)},
        {Day(2000, 2, 2), VK_END, 0, false, Day(2000, 2, 29)},
    };
    for (const auto& c : cases) {
        // The language is set for every case, so only the Rtl row runs mirrored.
        calendar.Set_Other_Language_Then_Default(c.Rtl, qe_Hebrew);
        calendar.Set_LocalLang(true);
        calendar.Set_Date(c.From);
        Key(c.Key, c.Shift);
        EXPECT_EQ(calendar.Cursor_Day(), c.To) << Wide_To_Utf8(Date_Text(true, c.From)) << " key " << c.Key;
        const TqDate_Parts shown = Decode_Date(calendar.Shown_Month());
        const TqDate_Parts to = Decode_Date(c.To);
        // Year*100+Month packs the month into one number, so March 2024 becomes 202403.
        EXPECT_EQ(shown.Year * 100 + shown.Month, to.Year * 100 + to.Month) << "the cursor's month is on show";
    }
    // Moving is not choosing.
    EXPECT_EQ(Requests(), std::vector<std::string>{});
}

TEST_F(TqMonth_Calendar_Test, LimitsHoldTheCursorAndRefuseDays)
{
    // Both limits are inclusive: 10 to 20 March.
    calendar.Set_Limits(Day(2024, 3, 10), Day(2024, 3, 20));
    calendar.Set_Date(Day(2024, 3, 15));
    // Page Down would reach 15 April, but the cursor is held at the upper limit.
    Key(VK_NEXT);
    EXPECT_EQ(calendar.Cursor_Day(), Day(2024, 3, 20));
    Key(VK_HOME);
    EXPECT_EQ(calendar.Cursor_Day(), Day(2024, 3, 10));
    // Left at the lower limit leaves the cursor where it is.
    Key(VK_LEFT);
    EXPECT_EQ(calendar.Cursor_Day(), Day(2024, 3, 10));
    // A value outside the limits shows the nearest allowed day.
    calendar.Set_Date(Day(2024, 5, 1));
    EXPECT_EQ(calendar.Cursor_Day(), Day(2024, 3, 20));
    EXPECT_FALSE(calendar.Day_Allowed(Day(2024, 3, 9)));
    EXPECT_TRUE(calendar.Day_Allowed(Day(2024, 3, 10)));
    EXPECT_FALSE(calendar.Day_Allowed(Day(2024, 3, 21)));
    // Drains whatever the limit and date calls sent, so the next check sees only the clicks.
    Requests();

    // A greyed day takes no click; an allowed one is chosen at once.
    Click_At(Centre_Of(Day(2024, 3, 5)));
    EXPECT_EQ(Requests(), std::vector<std::string>{});
    EXPECT_EQ(calendar.Date(), Day(2024, 5, 1)) << "the value stays until a day is chosen";
    Click_At(Centre_Of(Day(2024, 3, 14)));
    // An allowed day is chosen at once: request 12 from sender 5, and Date takes the day.
    EXPECT_EQ(Requests(), std::vector<std::string>{"12,5"});
    EXPECT_EQ(calendar.Date(), Day(2024, 3, 14));

    // One open side only.
    calendar.Set_Limits(0, Day(2024, 3, 20));
    calendar.Set_Date(Day(1999, 1, 1));
    EXPECT_EQ(calendar.Cursor_Day(), Day(1999, 1, 1));
}

TEST_F(TqMonth_Calendar_Test, RequestsCarrySenderFive)
{
    // Return sends 12, Escape 24, Tab 22 and Shift+Tab 26, each from sender 5. None of them
    // changes the value.
    calendar.Set_Date(Day(2024, 3, 15));
    const struct {
        uint16_t Key;
        TShiftState Shift;
        std::string Request;
    } cases[] = {
        {VK_RETURN, 0, "12,5"}, {VK_ESCAPE, 0, "24,5"}, {VK_TAB, 0, "22,5"}, {VK_TAB, ssShift, "26,5"},
    };
    for (const auto& c : cases) {
        Key(c.Key, c.Shift);
        EXPECT_EQ(Requests(), std::vector<std::string>{c.Request}) << c.Key;
    }
    EXPECT_EQ(calendar.Date(), Day(2024, 3, 15));
    // Moving the focus to the owner makes the calendar report the leave as request 10.
    owner.TabStop = true;
    owner.SetFocus();
    EXPECT_EQ(Requests(), std::vector<std::string>{"10,5"});
}

TEST_F(TqMonth_Calendar_Test, HitTestsMirrorRightToLeft)
{
    // 1 March 2024 is a Friday; weeks start on Sunday.
    calendar.Set_Date(Day(2024, 3, 15));
    // Cells are 250/7 = 35 pixels wide and the grid starts at x=2, so Friday's column 5 begins at
    // 2+5*35=177.
    const int32_t cell = 250 / 7;
    const TRect first = calendar.Day_Rect(Day(2024, 3, 1));
    EXPECT_EQ(first.Left, 2 + 5 * cell);
    EXPECT_EQ(calendar.Day_At(first.Left + 3, first.Top + 3), Day(2024, 3, 1));
    // A cell showing a day of another month returns 0.
    EXPECT_EQ(calendar.Day_At(5, first.Top + 3), 0) << "the Sunday before lies in February";
    // A day outside the shown month has an empty rect.
    EXPECT_TRUE(calendar.Day_Rect(Day(2024, 4, 1)).Empty());
    EXPECT_LT(calendar.Previous_Button().Left, calendar.Next_Button().Left);

    calendar.Set_Other_Language_Then_Default(true, qe_Hebrew);
    calendar.Set_LocalLang(true);
    ASSERT_TRUE(calendar.Is_Right_To_Left());
    const TRect mirrored = calendar.Day_Rect(Day(2024, 3, 1));
    // Mirrored, Friday is column 6-5=1 from the left, so its cell begins at 2+35=37.
    EXPECT_EQ(mirrored.Left, 2 + 1 * cell);
    EXPECT_EQ(calendar.Day_At(mirrored.Left + 3, mirrored.Top + 3), Day(2024, 3, 1));
    EXPECT_EQ(calendar.Day_At(mirrored.Left - 3, mirrored.Top + 3), Day(2024, 3, 2)) << "Saturday on its left";
    EXPECT_GT(calendar.Previous_Button().Left, calendar.Next_Button().Left);

    // The mouse: the previous month's button on the right, then a day.
    const TRect previous = calendar.Previous_Button();
    // The previous-month button now sits on the right; clicking it shows February.
    Click_At({previous.Left + 5, previous.Top + 5});
    EXPECT_EQ(Decode_Date(calendar.Shown_Month()).Month, 2);
    Click_At(Centre_Of(Day(2024, 2, 29)));
    EXPECT_EQ(Requests(), std::vector<std::string>{"12,5"});
    EXPECT_EQ(calendar.Date(), Day(2024, 2, 29));
}

TEST_F(TqMonth_Calendar_Test, HeadingsFollowTheLanguageTheFirstWeekdayAndToday)
{
    // A separate recording calendar; the fixture's calendar does not record its paints.
    Recording_Calendar recorded(nullptr);
    recorded.SetBounds(0, 0, 250, 205);
    recorded.Today = [] { return TDateTime(Day(2024, 3, 12)); };
    recorded.Set_Parent(form.get());
    recorded.Set_Date(Day(2024, 3, 15));
    using Names = std::vector<std::u16string>;
    EXPECT_EQ(recorded.Headings(), (Names{u"Su", u"Mo", u"Tu", u"We", u"Th", u"Fr", u"Sa"}));
    recorded.Set_Other_Language_Then_Default(true, qe_Russian);
    // With Russian the first heading changes to that language's abbreviation, and the week still
    // starts on Sunday.
    EXPECT_EQ(recorded.Headings().front(), u"\u0412\u0441");
    Settings().Week_Starts_Sunday = false;
    recorded.Set_Other_Language_Then_Default(false, qe_English);
    // With the week starting on Monday, Sunday moves to the end.
    EXPECT_EQ(recorded.Headings(), (Names{u"Mo", u"Tu", u"We", u"Th", u"Fr", u"Sa", u"Su"}));
    // Right to left, the week starts at the right edge.
    Settings().Week_Starts_Sunday = true;
    recorded.Set_Other_Language_Then_Default(true, qe_Hebrew);
    const Names hebrew = recorded.Headings();
    ASSERT_EQ(hebrew.size(), 7u);
    EXPECT_EQ(hebrew.back(), u"\u05D0\u05F3");
    // Because the list is sorted by left edge, its last entry is the week's first day and its
    // first entry is the week's last day.
    EXPECT_EQ(hebrew.front(), u"\u05E9\u05F3");

    // Today is framed in red where its cell is.
    const TRect today = recorded.Day_Rect(Day(2024, 3, 12));
    int frames = 0;
    for (const TqCanvas_Record& record : recorded.Paint_Records())
        if (record.Op == TqCanvas_Op::Rectangle && record.Pen.Color == 0x0000D0u) {
            ++frames;
            EXPECT_GE(record.Rect.Left, today.Left);
            EXPECT_LE(record.Rect.Right, today.Right);
            EXPECT_GE(record.Rect.Top, today.Top);
        }
    EXPECT_EQ(frames, 1);
}

}  // namespace
