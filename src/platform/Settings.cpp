/*
 * A function-local static gives the single settings object, built on first call.
 */
#include "platform/Settings.h"

TqSettings& Settings()
{
    static TqSettings settings;
    return settings;
}
