#pragma once
// Calendar arithmetic on TDateTime: days since 30 December 1899, time of day as the fraction.

#include "platform/Types.h"

struct TqDate_Parts {
    int Year = 0;
    int Month = 0;
    int Day = 0;
};

struct TqTime_Parts {
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;
};

bool Is_Leap_Year(int year);
int Days_In_Month(int year, int month);

// Encodes a calendar date (years 1..9999); false for an impossible date such as 31 February.
bool Try_Encode_Date(int year, int month, int day, TDateTime& date);
// The same, giving 0 for an impossible date.
TDateTime Encode_Date(int year, int month, int day);
TqDate_Parts Decode_Date(TDateTime date);

// Fraction of a day; false unless hour < 24, minute < 60, second < 60 and millisecond < 1000.
bool Try_Encode_Time(int hour, int minute, int second, int millisecond, TDateTime& time);
TDateTime Encode_Time(int hour, int minute, int second, int millisecond);
// Splits the fraction of a date-time, rounded to the nearest millisecond.
TqTime_Parts Decode_Time(TDateTime time);

// The whole days before the value (its floor) as an integer; 0 for a value that is no date at all
// (not finite, or more than ten million days away), so callers never convert such a value.
long long Whole_Days(TDateTime value);

// The whole-day part and the time-of-day part.
TDateTime Date_Of(TDateTime value);
TDateTime Time_Of(TDateTime value);

// Moves a date by whole months, keeping the day when it exists and clamping it to the month's end.
TDateTime Inc_Month(TDateTime date, int months);

// The current time: UTC and the local time zone.
TDateTime Now_UTC();
TDateTime Now_Local();
// The local date-time of a UTC one, by the time-zone rules in force at that moment (in the platform
// folder: the C library's zone on Linux, the system's on Windows).
TDateTime Local_From_UTC(TDateTime utc);

// Unix seconds <-> TDateTime.
TDateTime Unix_To_Date_Time(double seconds);
double Date_Time_To_Unix(TDateTime value);
