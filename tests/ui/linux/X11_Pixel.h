#pragma once
// Reading the X server's screen back, kept apart from the framework's headers (X11 names clash).

#include <cstdint>

// The 0x00RRGGBB colour on the screen of the display in DISPLAY at (x, y); -1 when it cannot be read.
int64_t X11_Screen_Pixel(int x, int y);
// Paints the root window of the display in DISPLAY in one 0x00RRGGBB colour; false without a display.
bool X11_Paint_Root(uint32_t rgb);
