#pragma once
// The pictures that no icon theme offers, drawn in code with cairo.

#include <cairo.h>

#include <string>

// Draws the picture called name into the rectangle (x, y, width, height); false for an unknown name.
bool Draw_Picture(cairo_t* cr, const std::string& name, double x, double y, double width, double height);
