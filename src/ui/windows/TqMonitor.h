#pragma once
// One monitor of the screen, in screen coordinates: its whole area and its work area (the area
// without the desktop's panels).

#include "ui/surface/Geometry.h"

struct TqMonitor {
    TRect Bounds;
    TRect Work_Area;
    bool Primary = false;
    bool operator==(const TqMonitor&) const = default;
};
