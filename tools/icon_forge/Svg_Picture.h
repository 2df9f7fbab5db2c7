#pragma once
// Theme pictures: an SVG file of an installed icon theme rasterised by librsvg into a cairo context.

#include <cairo.h>

#include <string>

// The file of "THEME:PATH" under the icon themes' root folder (tango: Tango/scalable/PATH.svg,
// breeze: breeze/PATH.svg); empty for an unknown theme.
std::string Theme_File(const std::string& themes_root, const std::string& source);

// Draws the SVG file into the square (x, y, size): at its own size, centred, when that is at most two
// pixels smaller (so that a picture drawn for 22 pixels stays sharp in 24), else scaled to fit.
bool Render_Svg(cairo_t* cr, const std::string& file, double x, double y, double width, double height,
                std::string& error);
