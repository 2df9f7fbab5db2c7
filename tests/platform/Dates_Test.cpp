/*
 * Checks date and time parsing, text output, ISO weeks, relative date words and month and weekday
 * names against fixed expectations. For the parsers, a result of 0 means the input was rejected.
 * Tests that change Settings() first create a Settings_Guard. Today() ties the expectations for
 * inputs without a year, or without a month, to the local clock. Tests that install a translate
 * hook clear it again before they end.
 */
#include "platform/Date_Time.h"
#include "platform/Dates.h"
#include "platform/Translation.h"
#include "platform/Unicode.h"
#include "support/Settings_Guard.h"

#include <gtest/gtest.h>

namespace {

// Splits today's local date into parts, so cases that leave out the year or the month can be
// checked against the current year and month.
TqDate_Parts Today() { return Decode_Date(Date_Of(Now_Local())); }

TDateTime Date(int year, int month, int day) { return Encode_Date(year, month, day); }

}  // namespace

// By default, slash dates are read day first, and a two-digit year such as 21 becomes 2021; the
// ISO form 2021-04-03 never depends on the setting.
TEST(ParseDate, DayFirstAndMonthFirst)
{
    Settings_Guard guard;
    EXPECT_EQ(Parse_Date(u"3/4/21"), Date(2021, 4, 3));
    EXPECT_EQ(Parse_Date(u"2021-04-03"), Date(2021, 4, 3));
    // Turning the setting off changes only how slash dates are read; the ISO and dotted forms
    // below still give 3 April.
    Settings().Day_Before_Month = false;
    EXPECT_EQ(Parse_Date(u"3/4/21"), Date(2021, 3, 4));
    EXPECT_EQ(Parse_Date(u"2021-04-03"), Date(2021, 4, 3));
    EXPECT_EQ(Parse_Date(u"2021.04.03"), Date(2021, 4, 3));
    EXPECT_EQ(Parse_Date(u"3/4/21", qe_Day_Month_Year), Date(2021, 4, 3));  // an explicit order wins
}

TEST(ParseDate, OrdersAndForms)
{
    Settings_Guard guard;
    // Read once, for the cases such as "1503" and "3/4" that leave out the year.
    const int year = Today().Year;
    struct Case {
        std::u16string_view text;
        int order;
        TDateTime date;
    };
    // A date of 0 means the input is rejected, for example 31 February or month 13. Two-digit
    // years 49 and 50 fall on either side of the century split: 2049 but 1950. Bare digits are
    // split by their count and the given order: eight digits are a full year with day and month,
    // six use a two-digit year, and four give day and month in the current year.
    const Case cases[] = {
        {u"310221", qe_Day_Month_Year, 0},  // 31 February
        {u"7 Mar 49", qe_Day_Month_Year, Date(2049, 3, 7)},
        {u"7 Mar 50", qe_Day_Month_Year, Date(1950, 3, 7)},
        {u"3-Apr-2021", qe_Date_Auto, Date(2021, 4, 3)},
        {u"Apr 3 2021", qe_Month_Day_Year, Date(2021, 4, 3)},
        {u"2021/4/3", qe_Year_Month_Day, Date(2021, 4, 3)},
        {u"20240229", qe_Compact_Date, Date(2024, 2, 29)},
        {u"20240229", qe_Year_Month_Day, Date(2024, 2, 29)},
        {u"29022024", qe_Day_Month_Year, Date(2024, 2, 29)},
        {u"02292024", qe_Month_Day_Year, Date(2024, 2, 29)},
        {u"290224", qe_Day_Month_Year, Date(2024, 2, 29)},
        {u"240229", qe_Year_Month_Day, Date(2024, 2, 29)},
        {u"1503", qe_Day_Month_Year, Date(year, 3, 15)},
        {u"0315", qe_Month_Day_Year, Date(year, 3, 15)},
        {u"3/4", qe_Day_Month_Year, Date(year, 4, 3)},
        {u"3/4/21/99", qe_Day_Month_Year, Date(2021, 4, 3)},  // from a third separator on is dropped
        {u"  3/4/21 ", qe_Day_Month_Year, Date(2021, 4, 3)},
        {u"", qe_Date_Auto, 0},
        {u"0", qe_Date_Auto, 0},
        {u"31/02/2021", qe_Day_Month_Year, 0},
        {u"32/01/2021", qe_Day_Month_Year, 0},
        {u"1/13/2021", qe_Day_Month_Year, 0},
        {u"0/1/2021", qe_Day_Month_Year, 0},
        {u"12345", qe_Date_Auto, 0},
        {u"1a/2/2021", qe_Day_Month_Year, 0},
        {u"3//21", qe_Day_Month_Year, 0},
        {u"1/1/99999", qe_Day_Month_Year, 0},
    };
    // The message carries both the text and the order, because one text, such as "20240229",
    // appears under several orders.
    for (const Case& c : cases)
        EXPECT_EQ(Parse_Date(c.text, c.order), c.date) << Wide_To_Utf8(c.text) << " order " << c.order;
    // With only "15", the day is taken and the month comes from today, so only the day and month
    // are checked.
    TDateTime day = Parse_Date(u"15");
    EXPECT_EQ(Decode_Date(day).Day, 15);
    EXPECT_EQ(Decode_Date(day).Month, Today().Month);
}

TEST(ParseTime, Forms)
{
    struct Case {
        std::u16string_view text;
        int hour, minute, second, ms;
    };
    // After a dot, the digits are minutes as written ("9.5" is 9:05), unless they follow the
    // seconds, where they are a fraction: ".5" is 500 ms and ".125" is 125 ms. Runs of three to
    // six digits split into hours, minutes and seconds from the left ("93015" is 9:30:15), and a
    // third minute digit is dropped ("10:205").
    const Case cases[] = {
        {u"0930", 9, 30, 0, 0},        {u"9.5", 9, 5, 0, 0},         {u"10:20:30.5", 10, 20, 30, 500},
        {u"10:20:30.25", 10, 20, 30, 250}, {u"10:20:30.125", 10, 20, 30, 125}, {u"930", 9, 30, 0, 0},
        {u"12", 12, 0, 0, 0},          {u"123456", 12, 34, 56, 0},   {u"93015", 9, 30, 15, 0},
        {u"10:205", 10, 20, 0, 0},     {u" 7:45 pm", 7, 45, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse_Time(c.text), Encode_Time(c.hour, c.minute, c.second, c.ms)) << Wide_To_Utf8(c.text);
    // Failure gives 0.0, which is also the value of midnight; hence the flag below.
    for (std::u16string_view bad : {u"25:00", u"10:60", u"abc", u"1234567", u"", u"::", u"10:20:61"})
        EXPECT_EQ(Parse_Time(bad), 0.0) << Wide_To_Utf8(bad);
    // With the second argument true, midnight comes back as 1.0, so a result of 0.0 can only mean
    // failure.
    EXPECT_EQ(Parse_Time(u"0:00", true), 1.0);  // midnight differs from failure
    EXPECT_EQ(Parse_Time(u"nonsense", true), 0.0);
}

// The date comes first. A time may follow after a space or a "T". Text after the date that is not
// a time is ignored, while a bad date makes the whole result 0.
TEST(ParseDateTime, DateThenTime)
{
    Settings_Guard guard;
    const TDateTime leap_day = Date(2024, 2, 29);
    EXPECT_EQ(Parse_Date_Time(u"2024-02-29 10:20"), leap_day + Encode_Time(10, 20, 0, 0));
    EXPECT_EQ(Parse_Date_Time(u"2024-02-29T10:20:30"), leap_day + Encode_Time(10, 20, 30, 0));
    EXPECT_EQ(Parse_Date_Time(u"29/02/2024"), leap_day);
    EXPECT_EQ(Parse_Date_Time(u"29/02/2024 junk"), leap_day);
    EXPECT_EQ(Parse_Date_Time(u"bad 10:20"), 0.0);
}

TEST(ParseMonthAndWeek, Forms)
{
    const int year = Today().Year;
    // Each form gives the first of the month; a two-digit year of 60 becomes 1960 and 24 becomes
    // 2024, and a month name alone takes the current year.
    EXPECT_EQ(Parse_Month(u"0324"), Date(2024, 3, 1));
    EXPECT_EQ(Parse_Month(u"Mar 2024"), Date(2024, 3, 1));
    EXPECT_EQ(Parse_Month(u"3/24"), Date(2024, 3, 1));
    EXPECT_EQ(Parse_Month(u"3/60"), Date(1960, 3, 1));
    EXPECT_EQ(Parse_Month(u"March"), Date(year, 3, 1));
    // "1300" fails on month 13, and "0300" fails on year 00.
    EXPECT_EQ(Parse_Month(u"1300"), 0.0);
    EXPECT_EQ(Parse_Month(u"0300"), 0.0);
    EXPECT_EQ(Parse_Month(u"13/2024"), 0.0);

    EXPECT_EQ(Parse_Week(u"1/2025"), Date(2025, 1, 1));   // week 1 starts on 30 December 2024
    // The result is the Monday that starts the week: 4 March 2024. "10/24" reads its two-digit
    // year the same way.
    EXPECT_EQ(Parse_Week(u"10/2024"), Date(2024, 3, 4));
    EXPECT_EQ(Parse_Week(u"10/24"), Date(2024, 3, 4));
    // 2020 has a week 53, which starts on Monday 28 December.
    EXPECT_EQ(Parse_Week(u"53/2020"), Date(2020, 12, 28));
    EXPECT_EQ(Parse_Week(u"53/2021"), 0.0);               // 2021 has 52 weeks
    // Week 54 and week 0 are outside every year.
    EXPECT_EQ(Parse_Week(u"54/2024"), 0.0);
    EXPECT_EQ(Parse_Week(u"0/2024"), 0.0);
    EXPECT_EQ(Parse_Week(u"31/12/2024"), Date(2025, 1, 1)); // a date is turned into its week
}

TEST(WeekText, YearEnds)
{
    // Dates near the new year take the ISO week's year, so 30 December 2024 is week 1 of 2025, and
    // 1 January 2021 is week 53 of 2020.
    EXPECT_EQ(Week_Text(Date(2024, 12, 30)), u"1/2025");
    EXPECT_EQ(Week_Text(Date(2021, 1, 1)), u"53/2020");
    EXPECT_EQ(Week_Text(Date(2027, 1, 1)), u"53/2026");
    // The fraction of the day (here noon) does not change the week.
    EXPECT_EQ(Week_Text(Date(2024, 3, 4) + 0.5), u"10/2024");
    // A date of 0 gives empty text, not a week in 1899.
    EXPECT_EQ(Week_Text(0), u"");
    int week = 0, year = 0;
    // Returns through its two reference arguments; 31 December 2018, a Monday, already belongs to
    // week 1 of 2019.
    ISO_Week_Of(Date(2018, 12, 31), week, year);
    EXPECT_EQ(week, 1);
    EXPECT_EQ(year, 2019);
}

TEST(DateMacro, Words)
{
    Settings_Guard guard;
    struct Case {
        std::u16string_view text;
        TDateTime reference;
        TDateTime date;
    };
    // The number after a word moves by that word's unit: EndOfaMonth+1 from 15 January 2024 ends
    // February on the 29th, and DualMonth counts in two-month blocks (March–April, then May–June).
    // Word case does not matter, and the time of day is dropped. By default weeks run Sunday to
    // Saturday, so Thursday 29 February gives 25 February to 2 March. Offsets too large to give a
    // date leave the reference unchanged.
    const Case cases[] = {
        {u"EndOfaMonth+1", Date(2024, 1, 15), Date(2024, 2, 29)},
        {u"StartOfQuarter-1", Date(2024, 5, 15), Date(2024, 1, 1)},
        {u"EndOfQuarter", Date(2024, 5, 15), Date(2024, 6, 30)},
        {u"Today-7", Date(2024, 3, 5), Date(2024, 2, 27)},
        {u"today", Date(2024, 3, 5) + 0.75, Date(2024, 3, 5)},
        {u"Yesterday", Date(2024, 3, 5), Date(2024, 3, 5)},
        {u"StartOfaYear", Date(2024, 5, 15), Date(2024, 1, 1)},
        {u"EndOfaYear+1", Date(2024, 5, 15), Date(2025, 12, 31)},
        {u"StartOfaMonth + 2", Date(2024, 1, 15), Date(2024, 3, 1)},
        {u"StartOfaWeek", Date(2024, 2, 29), Date(2024, 2, 25)},
        {u"EndOfaWeek", Date(2024, 2, 29), Date(2024, 3, 2)},
        {u"StartOfaWeek-1", Date(2024, 2, 25), Date(2024, 2, 18)},
        {u"StartOfDualMonth", Date(2024, 4, 15), Date(2024, 3, 1)},
        {u"EndOfDualMonth", Date(2024, 4, 15), Date(2024, 4, 30)},
        {u"EndOfDualMonth+1", Date(2024, 4, 15), Date(2024, 6, 30)},
        {u"StartOfDualMonth-1", Date(2024, 1, 15), Date(2023, 11, 1)},
        {u"Today+99999999999", Date(2024, 1, 1), Date(2024, 1, 1)},
        {u"StartOfaYear+100000", Date(2024, 1, 1), Date(2024, 1, 1)},
        {u"EndOfaMonth-3000000", Date(2024, 1, 1), Date(2024, 1, 1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Date_Macro(c.text, c.reference), c.date) << Wide_To_Utf8(c.text);
    // With Monday as the first day, Thursday 29 February starts its week on 26 February, and a
    // Sunday looks back six days.
    Settings().Week_Starts_Sunday = false;
    EXPECT_EQ(Date_Macro(u"StartOfaWeek", Date(2024, 2, 29)), Date(2024, 2, 26));
    EXPECT_EQ(Date_Macro(u"StartOfaWeek", Date(2024, 2, 25)), Date(2024, 2, 19));  // a Sunday ends its week
}

TEST(DateText, Forms)
{
    Settings_Guard guard;
    const TDateTime leap_day = Date(2024, 2, 29);
    // True gives ISO text. False follows the day-before-month setting, as the next two checks
    // show.
    EXPECT_EQ(Date_Text(true, leap_day), u"2024-02-29");
    EXPECT_EQ(Date_Text(false, leap_day), u"29/02/2024");
    Settings().Day_Before_Month = false;
    EXPECT_EQ(Date_Text(false, leap_day), u"02/29/2024");
    // Hours and minutes are padded to two digits.
    EXPECT_EQ(Time_Text(Encode_Time(9, 5, 0, 0)), u"09:05");
    // Days run 1 for Sunday to 7 for Saturday: 29 February 2024 is a Thursday (5), and 30 December
    // 1899 is a Saturday (7).
    EXPECT_EQ(Day_Of_Week(leap_day), 5);
    EXPECT_EQ(Day_Of_Week(Date(1899, 12, 30)), 7);
    EXPECT_EQ(Day_Of_Week(Date(1899, 12, 24)), 1);
}

TEST(DateNames, EnglishHebrewAndTranslated)
{
    Settings_Guard guard;
    // Month and weekday numbers start at 1; numbers out of range give empty text, and so does a
    // date of 0.
    EXPECT_EQ(Month_Name(1), u"January");
    EXPECT_EQ(Month_Name(13), u"");
    EXPECT_EQ(Weekday_Name(1), u"Sunday");
    EXPECT_EQ(Weekday_Name(0), u"");
    EXPECT_EQ(Month_Year_Text(qe_English, Date(2024, 3, 5)), u"March 2024");
    EXPECT_EQ(Month_Year_Text(qe_English, 0), u"");
    // Matching ignores case and takes a longer prefix such as "SEPT", but "Ma" is refused because
    // March and May both begin with it.
    EXPECT_EQ(Month_From_Name(u"march"), 3);
    EXPECT_EQ(Month_From_Name(u"SEPT"), 9);
    EXPECT_EQ(Month_From_Name(u"\u05E1\u05E4\u05D8\u05DE\u05D1\u05E8"), 9);  // September in Hebrew
    EXPECT_EQ(Month_From_Name(u"Ma"), 0);
    EXPECT_EQ(Month_From_Name(u"xyz"), 0);

    // The hook marks only Hebrew requests, so the results show which language each call passed on.
    Set_Translate_Hook([](std::u16string_view text, TqTranslation_Language language) {
        return language == qe_Hebrew ? u"he:" + std::u16string(text) : std::u16string(text);
    });
    EXPECT_EQ(Month_Name(2, qe_Hebrew), u"he:February");
    EXPECT_EQ(Month_Name(2, qe_English), u"February");
    Settings().Application_Language = qe_Hebrew;
    EXPECT_EQ(Weekday_Name(7), u"he:Saturday");  // qe_Unknown means the application language
    // Cleared so that later tests get untranslated names.
    Set_Translate_Hook(nullptr);
}
