#pragma once
// Display forms, names and lenient parsing of dates, times, months and weeks, and the date macros.
// Date-time values count days from 30 December 1899; a date is a whole number of days. Parsers give 0
// for text that is not a date or time.

#include "platform/Types.h"

#include <string>
#include <string_view>

// Orders of Parse_Date.
enum TqDate_Order : int {
    qe_Date_Auto = 0,       // year-month-day when the separators stand at 5 and 8, else by the setting
    qe_Month_Day_Year = 1,
    qe_Day_Month_Year = 2,
    qe_Year_Month_Day = 3,
    qe_Compact_Date = 4     // eight digits, year-month-day, when longer than 7 characters
};

// "YYYY-MM-DD" when iso, else "DD/MM/YYYY" or "MM/DD/YYYY" by the day-before-month setting.
std::u16string Date_Text(bool iso, TDateTime date);
// "HH:NN".
std::u16string Time_Text(TDateTime time);
// ISO week number "/" the week's year ("1/2025" for 30 December 2024); empty for 0.
std::u16string Week_Text(TDateTime date);
// Month name + " " + year; empty for 0.
std::u16string Month_Year_Text(TqTranslation_Language language, TDateTime date);
// "January" ... "December" and "Sunday" ... "Saturday" (day 1 = Sunday), translated into the language
// unless English (qe_Unknown = the application language); empty for numbers out of range.
std::u16string Month_Name(int month, TqTranslation_Language language = qe_Unknown);
std::u16string Weekday_Name(int day, TqTranslation_Language language = qe_Unknown);
// 1..12 when s begins (without case) with an English or Hebrew month abbreviation; else 0.
int Month_From_Name(std::u16string_view s);
// 1 (Sunday) ... 7 (Saturday).
int Day_Of_Week(TDateTime date);

// ISO 8601 week of a date and the year that week belongs to.
void ISO_Week_Of(TDateTime date, int& week, int& year);
// The first day of ISO week `week` of `year` that lies within the calendar year; 0 when none does.
TDateTime First_Day_Of_Week(int year, int week);

TDateTime Parse_Date(std::u16string_view s, int order = qe_Date_Auto);
// Hours, minutes, seconds and milliseconds; with plus_one_day a valid time is returned plus 1 so that
// midnight differs from failure.
TDateTime Parse_Time(std::u16string_view s, bool plus_one_day = false);
// The date before the first space (or "T") plus the time after it; without one, the date alone.
TDateTime Parse_Date_Time(std::u16string_view s, int order = qe_Date_Auto);
// The first day of the month ("0324", "Mar 2024", "3/24").
TDateTime Parse_Month(std::u16string_view s);
// The first day of the week "W/Y" within year Y; a full date gives the first day of its week.
TDateTime Parse_Week(std::u16string_view s);

// "Today", "StartOfaYear", "EndOfaMonth", "StartOfQuarter" ... optionally followed by "+N" or "-N",
// applied to the reference date. Any other word gives the reference date unchanged.
TDateTime Date_Macro(std::u16string_view text, TDateTime reference);
