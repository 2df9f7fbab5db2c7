#pragma once
// A form's shape as the region of its Win32 window. Kept apart from the host so that the row-by-row
// conversion reads on its own.

#include "ui/surface/Geometry.h"

class TqRegion;

// Gives the window the region's shape (its mouse input follows it); a null region makes it a
// rectangle again. offset is where the form's client area starts inside the window (its borders).
void Set_Win32_Window_Shape(void* window, const TqRegion* region, TPoint offset);
