#pragma once
// A control's own language, overriding the application's: on or off, the language, and the words
// "Yes" and "No" translated into it.

#include "platform/Types.h"

#include <string>

struct TqObject_Own_Translation {
    bool Enabled = false;
    TqTranslation_Language Lang = qe_English;
    std::u16string Yes;
    std::u16string No;
};
