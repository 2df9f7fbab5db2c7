#pragma once
// Process-wide settings of the utility library, with their start values. Programs set them once at
// start; tests may change them and put them back (see Settings() below).

#include "platform/Types.h"

#include <cstdint>
#include <string>

struct TqSettings {
    // Dates are shown "DD/MM/YYYY" and read day first; false gives "MM/DD/YYYY".
    bool Day_Before_Month = true;
    // The week macros start the week on Sunday; false means Monday.
    bool Week_Starts_Sunday = true;
    // Language of translated captions and names.
    TqTranslation_Language Application_Language = qe_English;
    // Reading direction of the framework's controls.
    bool Right_To_Left = false;
    // Country dialling prefix used by the phone formats (972, 34 ...); 0 = none.
    uint16_t Dialling_Prefix = 0;
    // 1: remove the country prefix from long numbers; 2: add it to short numbers; 0: neither.
    uint8_t Phone_Prefix_Mode = 0;
    // The words shown for Boolean values.
    std::u16string True_Word = u"Yes";
    std::u16string False_Word = u"No";
    // Widens the exact real tolerance from 1e-11 to 1e-9.
    bool Coarse_Tolerance = false;
    // Show_Message shows nothing.
    bool Silent_Mode = false;
    // How long the program's windows stay hidden before a screen capture that hides them (50..5000 ms).
    int32_t Capture_Pause_Ms = 100;
};

// The one settings object of the process.
TqSettings& Settings();
