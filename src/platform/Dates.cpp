/*
 * Formats dates, names months and weekdays, and parses typed dates, times, months, weeks and date
 * macros into TDateTime values. The parsers take their text from Trim_Below, split it at
 * separators and hand the parts to Build_Date. Build_Date fills a missing month or year from
 * today's local date, widens two-digit years around a pivot and encodes through Try_Encode_Date.
 * The order argument picks which part comes first; any order other than the explicit ones falls
 * back to the Day_Before_Month setting. A result of 0 means no date, and Date_Macro returns its
 * reference on any failure.
 */
#include "platform/Dates.h"

#include "platform/Date_Time.h"
#include "platform/Format.h"
#include "platform/Numbers.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/Translation.h"

#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr std::u16string_view English_Months[12] = {
    u"January", u"February", u"March",     u"April",   u"May",      u"June",
    u"July",    u"August",   u"September", u"October", u"November", u"December"};
constexpr std::u16string_view English_Days[7] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                                 u"Thursday", u"Friday", u"Saturday"};
constexpr std::u16string_view Hebrew_Months[12] = {u"ינו", u"פבר", u"מרץ", u"אפר", u"מאי", u"יונ",
                                                   u"יול", u"אוג", u"ספט", u"אוק", u"נוב", u"דצמ"};

constexpr int Max_Part_Digits = 9;
// More days than the calendar holds (years 1..9999): a macro step beyond it cannot give a date.
constexpr int64_t Max_Macro_Steps = 3660000;

bool Is_Digit(char16_t c) { return c >= u'0' && c <= u'9'; }

// An English month or day name in a language (qe_Unknown: the application language).
std::u16string Name_In(std::u16string_view english, TqTranslation_Language language)
{
    // qe_Unknown is resolved before the check, so the English application language also returns
    // the name as it is.
    if (language == qe_Unknown)
        language = Settings().Application_Language;
    return language == qe_English ? std::u16string(english) : Translate_Text(english, language);
}

bool Is_Date_Separator(char16_t c) { return c == u' ' || c == u'-' || c == u'.' || c == u'/' || c == u'\\'; }

// A number made only of digits (at most nine); -1 for anything else.
int Number_Of(std::u16string_view s)
{
    // At most nine digits keeps value * 10 within int, since 999999999 fits.
    if (s.empty() || s.size() > Max_Part_Digits)
        return -1;
    int value = 0;
    for (char16_t c : s) {
        if (!Is_Digit(c))
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

TqDate_Parts Today()
{
    return Decode_Date(Date_Of(Now_Local()));
}

int Full_Year(int year, int pivot)
{
    // Years below the pivot go to the 2000s and years from the pivot to 99 go to the 1900s: with
    // pivot 50, 49 gives 2049 and 50 gives 1950. Other values pass through unchanged.
    if (year >= 0 && year < pivot)
        return 2000 + year;
    if (year >= pivot && year < 100)
        return 1900 + year;
    return year;
}

// A month part: a number 1..12 or a month name; 0 when neither.
int Month_Part(std::u16string_view s)
{
    // A number outside 1..12 gives 0; only non-numeric text is looked up as a name, so "13" is no
    // month.
    int number = Number_Of(s);
    if (number >= 1 && number <= 12)
        return number;
    return number < 0 ? Month_From_Name(s) : 0;
}

// Builds a date from its text parts; a missing month or year (empty view) is the current one.
TDateTime Build_Date(std::u16string_view day_text, std::u16string_view month_text, std::u16string_view year_text,
                     bool has_month, bool has_year)
{
    // Today is read only when a part is missing; otherwise its zero fields stay unused.
    TqDate_Parts today = has_month && has_year ? TqDate_Parts{} : Today();
    int day = Number_Of(day_text);
    int month = has_month ? Month_Part(month_text) : today.Month;
    int year = has_year ? Number_Of(year_text) : today.Year;
    // month < 1 also catches the 0 from Month_Part and year < 0 catches the -1 from Number_Of.
    // Checking the day against the month's length is left to Try_Encode_Date.
    if (day < 1 || day > 31 || month < 1 || year < 0)
        return 0;
    TDateTime date = 0;
    return Try_Encode_Date(Full_Year(year, 50), month, day, date) ? date : 0;
}

bool Day_First(int order)
{
    if (order == qe_Day_Month_Year)
        return true;
    if (order == qe_Month_Day_Year || order == qe_Year_Month_Day)
        return false;
    return Settings().Day_Before_Month;
}

TDateTime Parse_Compact(std::u16string_view s, int order)
{
    for (char16_t c : s)
        if (!Is_Digit(c))
            return 0;
    // qe_Compact_Date reads 6 and 8 digits year first, but reads 4 digits by Day_First.
    bool year_first = order == qe_Year_Month_Day || order == qe_Compact_Date;
    bool day_first = Day_First(order);
    switch (s.size()) {
    case 1:
    case 2:
        // One or two digits are a day in the current month and year.
        return Build_Date(s, {}, {}, false, false);
    case 4:
        // Four digits are day and month in either order in the current year: 0503 is 5 March when
        // the day comes first.
        return day_first ? Build_Date(s.substr(0, 2), s.substr(2, 2), {}, true, false)
                         : Build_Date(s.substr(2, 2), s.substr(0, 2), {}, true, false);
    case 6:
    case 8: {
        // The year is the leading or trailing 2 or 4 digits. Year first, 20240315 is 2024, 03, 15;
        // day first, 150324 is day 15, month 03, year 24, widened to 2024.
        size_t year_length = s.size() - 4;
        if (year_first)
            return Build_Date(s.substr(year_length + 2, 2), s.substr(year_length, 2), s.substr(0, year_length), true,
                              true);
        std::u16string_view year = s.substr(4);
        return day_first ? Build_Date(s.substr(0, 2), s.substr(2, 2), year, true, true)
                         : Build_Date(s.substr(2, 2), s.substr(0, 2), year, true, true);
    }
    default:
        return 0;
    }
}

// Inc_Month that fails, instead of keeping the date, when the result would leave the calendar.
bool Shift_Months(TDateTime day, int64_t months, TDateTime& moved)
{
    TqDate_Parts parts = Decode_Date(day);
    // total counts months from year 0. Below 12 falls before year 1 and from 120000 falls after
    // 9999, so the int cast below only sees months in range.
    int64_t total = parts.Year * 12LL + parts.Month - 1 + months;
    if (parts.Year == 0 || total < 12 || total >= 10000LL * 12)
        return false;
    moved = Inc_Month(day, int(months));
    return true;
}

TDateTime Start_Of_Year(int year) { return Encode_Date(year, 1, 1); }

TDateTime Last_Day_Of_Month(TDateTime date)
{
    TqDate_Parts parts = Decode_Date(date);
    return Encode_Date(parts.Year, parts.Month, Days_In_Month(parts.Year, parts.Month));
}

// The first day of the period of `months` months (1, 2, 3 or 12) that holds the date.
TDateTime Start_Of_Period(TDateTime date, int months)
{
    TqDate_Parts parts = Decode_Date(date);
    // For quarters in August: (8 - 1) / 3 * 3 + 1 = 7, so the period starts 1 July.
    return Encode_Date(parts.Year, (parts.Month - 1) / months * months + 1, 1);
}

TDateTime End_Of_Period(TDateTime date, int months)
{
    // Moves to the period's last month and takes its last day: a quarter starting 1 July ends 30
    // September.
    return Last_Day_Of_Month(Inc_Month(Start_Of_Period(date, months), months - 1));
}

}  // namespace

std::u16string Date_Text(bool iso, TDateTime date)
{
    if (iso)
        return Format_Date_Time(u"yyyy-mm-dd", date);
    return Format_Date_Time(Settings().Day_Before_Month ? u"dd/mm/yyyy" : u"mm/dd/yyyy", date);
}

std::u16string Time_Text(TDateTime time) { return Format_Date_Time(u"hh:nn", time); }

std::u16string Week_Text(TDateTime date)
{
    // Any value whose whole-day part is 0 counts as no date and gives empty text.
    if (Date_Of(date) == 0)
        return {};
    int week = 0;
    int year = 0;
    ISO_Week_Of(date, week, year);
    if (week == 0)
        return {};
    return Integer_Text(week) + u"/" + Integer_Text(year);
}

std::u16string Month_Year_Text(TqTranslation_Language language, TDateTime date)
{
    if (Date_Of(date) == 0)
        return {};
    TqDate_Parts parts = Decode_Date(Date_Of(date));
    return Month_Name(parts.Month, language) + u" " + Integer_Text(parts.Year);
}

std::u16string Month_Name(int month, TqTranslation_Language language)
{
    if (month < 1 || month > 12)
        return {};
    return Name_In(English_Months[month - 1], language);
}

std::u16string Weekday_Name(int day, TqTranslation_Language language)
{
    if (day < 1 || day > 7)
        return {};
    return Name_In(English_Days[day - 1], language);
}

int Month_From_Name(std::u16string_view s)
{
    // Compares s by Starts_With_Text with the first three letters of each English name and with
    // each Hebrew abbreviation; the first month that matches wins.
    for (int month = 1; month <= 12; ++month)
        if (Starts_With_Text(English_Months[month - 1].substr(0, 3), s) || Starts_With_Text(Hebrew_Months[month - 1], s))
            return month;
    return 0;
}

int Day_Of_Week(TDateTime date)
{
    long long days = Whole_Days(date);
    // Serial 2 (1 January 1900) gives (1 % 7 + 7) % 7 + 1 = 2, Monday; the added 7 keeps negative
    // serials in 1..7.
    return int(((days - 1) % 7 + 7) % 7) + 1;  // day 1 (31 December 1899) was a Sunday
}

void ISO_Week_Of(TDateTime date, int& week, int& year)
{
    TDateTime day = std::floor(date);
    // A Sunday gives (1 + 5) % 7 + 1 = 7.
    int iso_weekday = (Day_Of_Week(day) + 5) % 7 + 1;  // Monday 1 .. Sunday 7
    // The Thursday of the same ISO week decides its year, so 1 January on a Friday belongs to the
    // last week of the year before.
    TDateTime thursday = day - iso_weekday + 4;
    year = Decode_Date(thursday).Year;
    // Counts whole weeks from 1 January to that Thursday; a date outside the calendar gives year 0
    // and week 0.
    week = year == 0 ? 0 : int((thursday - Start_Of_Year(year)) / 7) + 1;
}

TDateTime First_Day_Of_Week(int year, int week)
{
    if (week < 1 || week > 53 || year < 2 || year > 9998)
        return 0;
    TDateTime january_4 = Encode_Date(year, 1, 4);
    // 4 January is always in ISO week 1. Stepping back to its Monday and forward by whole weeks
    // gives the Monday of the requested week.
    TDateTime monday = january_4 - ((Day_Of_Week(january_4) + 5) % 7) + 7.0 * (week - 1);
    int found_week = 0;
    int found_year = 0;
    ISO_Week_Of(monday, found_week, found_year);
    // The round trip through ISO_Week_Of rejects a week the year does not have.
    if (found_week != week || found_year != year)
        return 0;  // week 53 of a year that has only 52
    // The Monday of week 1 can fall in December of the year before, so the result is clamped to 1
    // January.
    return std::max(monday, Start_Of_Year(year));
}

TDateTime Parse_Date(std::u16string_view text, int order)
{
    std::u16string trimmed = Trim_Below(text, 33);
    std::u16string_view s = trimmed;
    if (s.empty() || s == u"0")
        return 0;
    std::vector<size_t> separators;
    // Only the first three separators are recorded, and the text from the third onward is dropped:
    // "15.03.2024 10:30" keeps "15.03.2024".
    for (size_t i = 0; i < s.size() && separators.size() < 3; ++i)
        if (Is_Date_Separator(s[i]))
            separators.push_back(i);
    if (separators.size() == 3)
        s = s.substr(0, separators[2]);
    if (separators.empty())
        return Parse_Compact(s, order);
    std::u16string_view a = s.substr(0, separators[0]);
    // With one separator there are two parts and the year is the current one: 15/3 is 15 March
    // when the day comes first.
    if (separators.size() == 1) {
        std::u16string_view b = s.substr(separators[0] + 1);
        return Day_First(order) ? Build_Date(a, b, {}, true, false) : Build_Date(b, a, {}, true, false);
    }
    std::u16string_view b = s.substr(separators[0] + 1, separators[1] - separators[0] - 1);
    std::u16string_view c = s.substr(separators[1] + 1);
    // Separators at 4 and 7, as in 2024-03-15, are read year first under the auto or compact
    // order.
    bool iso_positions = separators[0] == 4 && separators[1] == 7;
    if (order == qe_Year_Month_Day || ((order == qe_Date_Auto || order == qe_Compact_Date) && iso_positions))
        return Build_Date(c, b, a, true, true);
    return Day_First(order) ? Build_Date(a, b, c, true, true) : Build_Date(b, a, c, true, true);
}

TDateTime Parse_Time(std::u16string_view text, bool plus_one_day)
{
    std::u16string s = Digits_Only(text, u".-:");
    // The text is reduced by Digits_Only with '.', '-' and ':'; text with no digit gives 0.
    if (Digits_Only(s).empty())
        return 0;
    std::array<std::u16string_view, 4> parts{};
    size_t count = 0;
    size_t start = 0;
    std::u16string_view view = s;
    // Splits at every non-digit into at most four parts: hour, minute, second and fraction. The i
    // == size step closes the last part.
    for (size_t i = 0; i <= view.size() && count < 4; ++i) {
        if (i == view.size() || !Is_Digit(view[i])) {
            parts[count++] = view.substr(start, i - start);
            start = i + 1;
        }
    }
    if (count == 1) {
        std::u16string_view digits = parts[0];
        // A single run of digits is split by its length: 930 is 9:30 and 143005 is 14:30:05.
        static constexpr size_t Hour_Length[7] = {0, 1, 2, 1, 2, 1, 2};  // by the number of digits
        if (digits.size() > 6)
            return 0;
        size_t h = Hour_Length[digits.size()];
        parts[0] = digits.substr(0, h);
        parts[1] = digits.substr(h, 2);
        parts[2] = digits.substr(std::min(digits.size(), h + 2), 2);
    } else if (count == 2) {
        // With two parts, the minute keeps only its first two digits.
        parts[1] = parts[1].substr(0, 2);
    }
    int values[3] = {0, 0, 0};
    for (size_t k = 0; k < 3; ++k) {
        // A part longer than two digits fails; an empty part counts as 0.
        if (parts[k].size() > 2)
            return 0;
        if (!parts[k].empty())
            values[k] = Number_Of(parts[k]);
    }
    std::u16string_view ms_text = parts[3].substr(0, 3);
    int ms = ms_text.empty() ? 0 : Number_Of(ms_text);
    if (ms < 0)
        return 0;
    // Scales the fraction by its digit count: .5 is 500 ms and .05 is 50 ms.
    ms *= ms_text.size() == 1 ? 100 : ms_text.size() == 2 ? 10 : 1;
    TDateTime time = 0;
    if (!Try_Encode_Time(values[0], values[1], values[2], ms, time))
        return 0;
    return plus_one_day ? time + 1 : time;
}

TDateTime Parse_Date_Time(std::u16string_view text, int order)
{
    std::u16string trimmed = Trim_Below(text, 33);
    std::u16string_view s = trimmed;
    // Splits at the first space, or else at the first 'T' as in ISO text; at most 20 characters
    // after the split are read as the time.
    size_t split = s.find(u' ');
    if (split == std::u16string_view::npos)
        split = s.find(u'T');
    TDateTime date = Parse_Date(s.substr(0, split), order);
    // An invalid date, or text with no time part, returns the date alone; a time that does not
    // parse adds 0.
    if (date == 0 || split == std::u16string_view::npos)
        return date;
    return date + Parse_Time(Trim_Below(s.substr(split + 1, 20), 33));
}

TDateTime Parse_Month(std::u16string_view text)
{
    std::u16string trimmed = Trim_Below(text, 33);
    std::u16string_view s = trimmed;
    // Four digits are read as MMYY, so 0324 is March 2024 with pivot 60. A year of 00 is not taken
    // here.
    if (s.size() == 4 && Number_Of(s) >= 0) {
        int month = Number_Of(s.substr(0, 2));
        int year = Number_Of(s.substr(2, 2));
        if (month >= 1 && month <= 12 && year != 0)
            return Encode_Date(Full_Year(year, 60), month, 1);
    }
    size_t split = 0;
    while (split < s.size() && !Is_Date_Separator(s[split]))
        ++split;
    int month = Month_Part(s.substr(0, split));
    // With no separator the year is the current one; two-digit years widen around 60, so 59 is
    // 2059 and 60 is 1960.
    int year = split < s.size() ? Number_Of(Trim_Below(s.substr(split + 1), 33)) : Today().Year;
    if (month == 0 || year < 0)
        return 0;
    return Encode_Date(Full_Year(year, 60), month, 1);
}

TDateTime Parse_Week(std::u16string_view text)
{
    std::u16string trimmed = Trim_Below(text, 33);
    std::u16string_view s = trimmed;
    size_t separators = 0;
    size_t split = s.size();
    // Counts the separators and keeps the position of the first one.
    for (size_t i = 0; i < s.size(); ++i)
        if (Is_Date_Separator(s[i]) && separators++ == 0)
            split = i;
    int week = 0;
    int year = 0;
    // Two or more separators mean a full date, which is turned into the first day of its ISO week.
    if (separators >= 2) {
        TDateTime date = Parse_Date(s);
        if (date == 0)
            return 0;
        ISO_Week_Of(date, week, year);
        return First_Day_Of_Week(year, week);
    }
    // Otherwise the text is a week followed by an optional year: 12/24 is week 12 of 2024. A week
    // that is not a number fails in First_Day_Of_Week.
    week = Number_Of(s.substr(0, split));
    year = split < s.size() ? Number_Of(s.substr(split + 1)) : Today().Year;
    if (year < 0)
        return 0;
    return First_Day_Of_Week(Full_Year(year, 50), week);
}

TDateTime Date_Macro(std::u16string_view text, TDateTime reference)
{
    struct Period_Words {
        std::u16string_view start, end;
        int months;  // both the step of N and the length of the period
    };
    static constexpr Period_Words Periods[] = {
        {u"StartOfaYear", u"EndOfaYear", 12},
        {u"StartOfaMonth", u"EndOfaMonth", 1},
        {u"StartOfDualMonth", u"EndOfDualMonth", 2},
        {u"StartOfQuarter", u"EndOfQuarter", 3},
    };
    // The first '+', or else the first '-', starts N; the text from the sign onward goes to
    // Lenient_Integer.
    size_t sign = text.find(u'+');
    if (sign == std::u16string_view::npos)
        sign = text.find(u'-');
    std::u16string word = Trim_Below(text.substr(0, sign), 33);
    int64_t n = sign == std::u16string_view::npos ? 0 : Lenient_Integer(Trim_Below(text.substr(sign), 33));
    if (n < -Max_Macro_Steps || n > Max_Macro_Steps)
        return reference;
    const TDateTime day = Date_Of(reference);
    TDateTime result = 0;
    if (Same_Text(word, u"Today")) {
        result = day + double(n);
    } else if (Same_Text(word, u"StartOfaWeek") || Same_Text(word, u"EndOfaWeek")) {
        // Moves 7N days, then back to the first day of the week, Sunday or Monday by setting. With
        // Monday first, a Wednesday (4) goes back (4 - 2 + 7) % 7 = 2 days.
        TDateTime moved = day + 7.0 * double(n);
        int first = Settings().Week_Starts_Sunday ? 1 : 2;
        TDateTime start = moved - ((Day_Of_Week(moved) - first + 7) % 7);
        result = Same_Text(word, u"StartOfaWeek") ? start : start + 6;
    } else {
        const Period_Words* found = nullptr;
        // Either the start or the end word picks the period, and N counts whole periods, so
        // StartOfQuarter+1 moves three months.
        for (const Period_Words& period : Periods)
            if (Same_Text(word, period.start) || Same_Text(word, period.end))
                found = &period;
        TDateTime moved = 0;
        if (!found || !Shift_Months(day, n * found->months, moved))
            return reference;
        result = Same_Text(word, found->start) ? Start_Of_Period(moved, found->months)
                                               : End_Of_Period(moved, found->months);
    }
    // A result outside years 1..9999 decodes to year 0 and gives back the reference. Any other
    // result carries no time of day.
    return Decode_Date(result).Year == 0 ? reference : result;
}
