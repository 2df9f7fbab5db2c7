#pragma once
// What controls call to draw and to size their captions; neither keeps anything between calls.

#include "ui/surface/TCanvas.h"

#include <string>

// Draws markup text in rect with a fresh engine (HAlign 0 left, 1 centre, 2 right; VAlign 0 top,
// 1 centre, 2 bottom) and returns the laid-out size; (0, 0) and nothing drawn for an empty text.
TSize Draw_Markup_Text(TCanvas& Canvas, const std::u16string& Text, const TRect& Rect, uint8_t HAlign,
                       uint8_t VAlign);
// The natural size of markup text wrapped at max_width pixels (0 or less: no wrapping), plus one pixel
// in each direction; (41, 17) when measuring fails.
TSize Measure_Markup_Text(TCanvas& Canvas, const std::u16string& Text, int32_t MaxWidth);
