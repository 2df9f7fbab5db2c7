#pragma once
// The caption font that button areas, title bars, the status bar and page tabs share: "Tahoma" at the
// skin's caption size and font quality.

#include "ui/surface/TCanvas.h"

void Set_Caption_Font(TCanvas& Canvas, TFontStyles Style = 0, TColor Color = 0);
// Colour with each of red, green and blue moved by Delta, kept within 0..255.
TColor Shade_Color(TColor Color, int32_t Delta);
