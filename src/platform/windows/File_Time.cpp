#include "platform/windows/File_Time.h"

#include <cmath>
#include <cstdint>

namespace {

// 1 January 1601 is day -109205 of TDateTime.
constexpr double Epoch_Days = -109205.0;
constexpr double Steps_Per_Day = 864000000000.0;

}  // namespace

TDateTime Date_Time_From_File_Time(const FILETIME& time)
{
    const uint64_t steps = (uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return Epoch_Days + double(steps) / Steps_Per_Day;
}

bool File_Time_From_Date_Time(TDateTime time, FILETIME& file_time)
{
    // Whole days and the time of day apart, each to the millisecond: a date-time carries no finer time
    // reliably, and a sum in one double would lose the last millisecond to rounding.
    const double days = std::floor(time);
    const double milliseconds = std::round((time - days) * 86400000.0);
    const double steps = (days - Epoch_Days) * Steps_Per_Day + milliseconds * 10000.0;
    if (!(steps >= 0 && steps < 9.2e18))
        return false;
    const uint64_t value = uint64_t(steps);
    file_time.dwLowDateTime = DWORD(value & 0xFFFFFFFFu);
    file_time.dwHighDateTime = DWORD(value >> 32);
    return true;
}
