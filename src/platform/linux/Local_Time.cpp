/*
 * Converts a UTC TDateTime to local time by adding, in days, the zone offset localtime_r gives for
 * that moment.
 */
#include "platform/Date_Time.h"

#include <cmath>
#include <ctime>

TDateTime Local_From_UTC(TDateTime utc)
{
    const double seconds = std::floor(Date_Time_To_Unix(utc));
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e15)
        return utc;
    const time_t moment = time_t(seconds);
    tm local{};
    if (!localtime_r(&moment, &local))
        return utc;
    return utc + double(local.tm_gmtoff) / 86400.0;
}
