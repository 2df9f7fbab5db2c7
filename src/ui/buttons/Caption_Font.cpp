/*
 * Sets the shared caption font on a canvas and shifts colours by a fixed amount per channel.
 */
#include "ui/buttons/Caption_Font.h"

#include "ui/controls/Skin.h"

#include <algorithm>

void Set_Caption_Font(TCanvas& Canvas, TFontStyles Style, TColor Color)
{
    // The font is reset first, so no setting from an earlier use of the canvas survives.
    Canvas.Font = TCanvas_Font{};
    Canvas.Font.Name = u"Tahoma";
    Canvas.Font.Size = Skin_Font_Points(Skin_Caption_Font_Size);
    Canvas.Font.Style = Style;
    Canvas.Font.Color = Color;
    Canvas.Font.Quality = Skin_Font_Quality;
}

TColor Shade_Color(TColor Color, int32_t Delta)
{
    TColor shaded = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        // Only the three low bytes are carried, each clamped, e.g. 20 with Delta -40 gives 0.
        const int32_t channel = std::clamp(int32_t((Color >> shift) & 0xFF) + Delta, 0, 255);
        shaded |= TColor(channel) << shift;
    }
    return shaded;
}
