/*
 * Applies the command-line font switch and converts skin font sizes to the skin's resolution.
 */
#include "ui/controls/Skin.h"

#include "platform/Switches.h"

void Apply_Thin_Font_Switch()
{
    Skin_Font_Quality = Switch_Present(u"thinfont") ? qe_Antialiased_Quality : qe_ClearType_Quality;
}

int32_t Skin_Font_Points(int32_t size)
{
    // Rounds to the nearest point: at 120 pixels per inch, size 10 gives (1200 + 48) / 96 = 13.
    return (size * Skin_Pixels_Per_Inch + 48) / 96;
}
