#pragma once
// The canvas that draws on a bitmap's pixels on this platform: GDI on Windows, cairo elsewhere. Both
// draw in place and make their drawing visible in the pixels on Flush() and when they close.

#ifdef _WIN32
#include "ui/surface/gdi/TqGdi_Canvas.h"
using TqBitmap_Canvas = TqGdi_Canvas;
#else
#include "ui/surface/cairo/TqCairo_Canvas.h"
using TqBitmap_Canvas = TqCairo_Canvas;
#endif
