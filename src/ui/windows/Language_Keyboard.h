#pragma once
// Switching the keyboard to the layout of a language (Hebrew, Arabic, English ...) on the display
// the window host runs on; a display without that layout leaves the keyboard as it is (the host
// notes it in the log).

#include "platform/Types.h"

void Activate_Language_Keyboard(TqTranslation_Language language);
