/*
 * Maps "THEME:PATH" sources to SVG files under the themes root and rasterises them with librsvg
 * into a rectangle of a cairo context. Render_Svg loads the file, may swap the target rectangle
 * for the picture's own size, renders into it, and returns librsvg's error message on failure.
 */
#include "Svg_Picture.h"

#include <librsvg/rsvg.h>

#include <cmath>

std::string Theme_File(const std::string& themes_root, const std::string& source)
{
    const size_t colon = source.find(':');
    const std::string theme = source.substr(0, colon);
    // Without a colon, npos + 1 wraps to 0, so path is the whole source.
    const std::string path = source.substr(colon + 1);
    if (theme == "tango")
        return themes_root + "/Tango/scalable/" + path + ".svg";
    if (theme == "breeze")
        return themes_root + "/breeze/" + path + ".svg";
    return {};
}

bool Render_Svg(cairo_t* cr, const std::string& file, double x, double y, double width, double height,
                std::string& error)
{
    GError* failure = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(file.c_str(), &failure);
    if (!handle) {
        error = file + ": " + (failure ? failure->message : "cannot be read");
        if (failure)
            g_error_free(failure);
        return false;
    }
    double natural_width = 0;
    double natural_height = 0;
    // Example: a 22 by 22 picture in a 24 by 24 rectangle is drawn at 22 pixels, offset floor(1) =
    // 1; a 16 by 16 picture differs by 8 and is scaled to fill instead.
    if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &natural_width, &natural_height) &&
        natural_width <= width && natural_height <= height && width - natural_width <= 2 &&
        height - natural_height <= 2) {
        x += std::floor((width - natural_width) / 2);
        y += std::floor((height - natural_height) / 2);
        width = natural_width;
        height = natural_height;
    }
    const RsvgRectangle viewport{x, y, width, height};
    const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &failure);
    if (!drawn) {
        error = file + ": " + (failure ? failure->message : "cannot be drawn");
        if (failure)
            g_error_free(failure);
    }
    // The handle is released whether or not rendering succeeded.
    g_object_unref(handle);
    return drawn;
}
