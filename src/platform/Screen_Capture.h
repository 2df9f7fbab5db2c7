#pragma once
// Copies of the screen, for pictures that the user takes of the desktop.

#include "platform/TBitmap.h"

// Copies the screen area at (left, top) of the bitmap's size into the bitmap as opaque pixels; parts of
// the area beyond the screen are black. With hide_own_window the program's visible windows are hidden
// for the capture pause (Settings().Capture_Pause_Ms, kept within 50..5000 ms) before the copy and shown
// again after it. False, with the bitmap untouched, for an empty bitmap, without a display or when the
// display refuses the copy.
bool Capture_Screen_Area(TBitmap& bitmap, int left, int top, bool hide_own_window);
