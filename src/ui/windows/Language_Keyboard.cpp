/*
 * Asks the window host to switch to the language's LCID layout, only when that layout is not
 * already active.
 */
#include "ui/windows/Language_Keyboard.h"

#include "platform/Translation.h"
#include "ui/host/TqWindow_Host.h"

void Activate_Language_Keyboard(TqTranslation_Language language)
{
    const auto lcid = uint16_t(Language_LCID(language));
    if (Window_Host().Keyboard_Layout() != lcid)
        Window_Host().Activate_Keyboard_Layout(lcid);
}
