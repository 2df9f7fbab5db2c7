#pragma once
// A rectangle with rounded corners, as the window system's RoundRect draws it: filled with the brush
// and outlined with the pen. Corner is the width (and height) of the ellipse that rounds each corner.

#include "ui/surface/TCanvas.h"

void Round_Rect(TCanvas& Canvas, const TRect& Rect, int32_t Corner);
