#pragma once
// FILETIME (100-nanosecond steps since 1 January 1601, UTC) <-> TDateTime.

#include "platform/Types.h"

#include <windows.h>

TDateTime Date_Time_From_File_Time(const FILETIME& time);
// To the nearest millisecond; false for a date-time before 1601 or not finite.
bool File_Time_From_Date_Time(TDateTime time, FILETIME& file_time);
