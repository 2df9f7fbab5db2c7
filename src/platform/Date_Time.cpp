/*
 * Converts between calendar parts and TDateTime serials, whose whole days count from 30 December
 * 1899 and whose fraction is the time of day. Dates go through a Gregorian day count from 1
 * January of year 1, shifted by Delta_To_1899, and times go through milliseconds per day.
 * Decode_Date maps the serial through Whole_Days, estimates the year and then corrects it.
 * Inc_Month decodes, moves and re-encodes the date, keeping the time fraction. Unix seconds and
 * the clock reading go through the fixed day offset of the Unix epoch.
 */
#include "platform/Date_Time.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// Days from 1 January of year 1 to 30 December 1899.
constexpr int Delta_To_1899 = 693594;
// Days between 30 December 1899 and 1 January 1970.
constexpr double Unix_Epoch_Days = 25569.0;
constexpr double Milliseconds_Per_Day = 86400000.0;

// Days in years 1..year-1 by Gregorian leap rules: year 2000 gives 1999*365 + 499 - 19 + 4 =
// 730119.
int Days_Before_Year(int year)
{
    int y = year - 1;
    return y * 365 + y / 4 - y / 100 + y / 400;
}

}  // namespace

bool Is_Leap_Year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int Days_In_Month(int year, int month)
{
    static constexpr int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A month out of range gives 0, so Try_Encode_Date then rejects every day.
    if (month < 1 || month > 12)
        return 0;
    return Days[month - 1] + (month == 2 && Is_Leap_Year(year) ? 1 : 0);
}

bool Try_Encode_Date(int year, int month, int day, TDateTime& date)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > Days_In_Month(year, month))
        return false;
    int days = Days_Before_Year(year);
    for (int m = 1; m < month; ++m)
        days += Days_In_Month(year, m);
    // 30 December 1899 gives 693564 + 30 - 693594 = 0.
    date = double(days + day - Delta_To_1899);
    return true;
}

TDateTime Encode_Date(int year, int month, int day)
{
    TDateTime date = 0;
    return Try_Encode_Date(year, month, day, date) ? date : 0;
}

TqDate_Parts Decode_Date(TDateTime date)
{
    TqDate_Parts parts;
    if (!(date > -Delta_To_1899 && date < 2958466.0))  // 1 January 0001 .. 31 December 9999; also refuses NaN
        return parts;
    long long days = Whole_Days(date) + Delta_To_1899 - 1;  // 0-based days since 1 January of year 1
    // 3652058 is the last 0-based day of year 9999, since Days_Before_Year(10000) is 3652059.
    if (days < 0 || days > 3652058)
        return parts;
    // Estimates from the mean Gregorian year, then the two loops correct it until
    // Days_Before_Year(year) <= days < Days_Before_Year(year + 1).
    int year = int(days / 365.2425) + 1;
    while (Days_Before_Year(year) > days)
        --year;
    while (Days_Before_Year(year + 1) <= days)
        ++year;
    int day_of_year = int(days - Days_Before_Year(year));  // 0-based
    int month = 1;
    while (day_of_year >= Days_In_Month(year, month)) {
        day_of_year -= Days_In_Month(year, month);
        ++month;
    }
    parts.Year = year;
    parts.Month = month;
    parts.Day = day_of_year + 1;
    return parts;
}

bool Try_Encode_Time(int hour, int minute, int second, int millisecond, TDateTime& time)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        return false;
    // 12:00:00.000 gives 43200000 / 86400000 = 0.5.
    time = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond) / Milliseconds_Per_Day;
    return true;
}

TDateTime Encode_Time(int hour, int minute, int second, int millisecond)
{
    TDateTime time = 0;
    return Try_Encode_Time(hour, minute, second, millisecond, time) ? time : 0;
}

TqTime_Parts Decode_Time(TDateTime time)
{
    // Only the distance from the whole day counts, so a negative serial such as -1.25 decodes as
    // 06:00.
    double fraction = std::fabs(time - std::trunc(time));
    long long ms = std::llround(fraction * Milliseconds_Per_Day);
    // Rounding a fraction just under 1 can reach a full day, which is held at 23:59:59.999 instead
    // of wrapping to 00:00.
    if (ms >= 86400000LL)
        ms = 86399999LL;
    TqTime_Parts parts;
    parts.Millisecond = int(ms % 1000);
    parts.Second = int(ms / 1000 % 60);
    parts.Minute = int(ms / 60000 % 60);
    parts.Hour = int(ms / 3600000);
    return parts;
}

long long Whole_Days(TDateTime value)
{
    constexpr double Limit = 1e7;
    if (!(value > -Limit && value < Limit))  // also false for NaN
        return 0;
    return (long long)std::floor(value);
}

TDateTime Date_Of(TDateTime value) { return std::trunc(value); }

TDateTime Time_Of(TDateTime value) { return std::fabs(value - std::trunc(value)); }

TDateTime Inc_Month(TDateTime date, int months)
{
    TqDate_Parts parts = Decode_Date(date);
    if (parts.Year == 0)
        return date;
    // Counts months from year 0 so that division gives the year and month: November 2023 plus 3 is
    // 24276 + 10 + 3 = 24289, which is year 2024, month 2. A total outside years 1..9999 fails to
    // encode, and the date comes back unchanged.
    int total = parts.Year * 12 + (parts.Month - 1) + months;
    int year = total / 12;
    int month = total % 12 + 1;
    // 31 January plus one month gives 28 or 29 February.
    int day = std::min(parts.Day, Days_In_Month(year, month));
    TDateTime moved = 0;
    if (!Try_Encode_Date(year, month, day, moved))
        return date;
    return moved + Time_Of(date);
}

TDateTime Unix_To_Date_Time(double seconds) { return Unix_Epoch_Days + seconds / 86400.0; }

double Date_Time_To_Unix(TDateTime value) { return (value - Unix_Epoch_Days) * 86400.0; }

TDateTime Now_UTC()
{
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    // Reads the clock as whole microseconds before dividing to seconds, keeping sub-millisecond
    // precision.
    return Unix_To_Date_Time(std::chrono::duration_cast<std::chrono::microseconds>(since_epoch).count() / 1e6);
}

TDateTime Now_Local() { return Local_From_UTC(Now_UTC()); }
