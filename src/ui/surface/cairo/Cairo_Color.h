#pragma once
// A 0x00BBGGRR colour as cairo's opaque source.

#include "platform/Types.h"

#include <cairo.h>

inline void Set_Source_Color(cairo_t* cairo, TColor color)
{
    cairo_set_source_rgb(cairo, (color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, ((color >> 16) & 0xFF) / 255.0);
}
