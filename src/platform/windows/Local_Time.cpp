#include "platform/Date_Time.h"

#include "platform/windows/File_Time.h"

#include <windows.h>

TDateTime Local_From_UTC(TDateTime utc)
{
    FILETIME file_time{}, local_file_time{};
    SYSTEMTIME universal{}, local{};
    if (!File_Time_From_Date_Time(utc, file_time) || !FileTimeToSystemTime(&file_time, &universal) ||
        !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local) ||
        !SystemTimeToFileTime(&local, &local_file_time))
        return utc;
    // SYSTEMTIME keeps whole milliseconds: only the offset between the two is applied, so the rest of
    // the value is kept.
    FILETIME whole{};
    if (!SystemTimeToFileTime(&universal, &whole))
        return utc;
    return utc + Date_Time_From_File_Time(local_file_time) - Date_Time_From_File_Time(whole);
}
