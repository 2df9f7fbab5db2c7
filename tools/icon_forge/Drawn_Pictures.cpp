/*
 * Draws icons with cairo into a caller's rectangle: either one of the square drawings looked up by
 * name, or the wide product logo. Draw_Picture saves the context and moves to the rectangle. For a
 * square drawing it centres the largest square that fits, scales it so coordinates run from 0 to
 * 1, and passes 1/side as the size of one pixel. The logo instead scales itself from the
 * rectangle's height. The square drawings are closures in a static map and share the shading and
 * stroking helpers, and the final restore undoes every transform and source change they make.
 */
#include "Drawn_Pictures.h"

#include <cmath>
#include <functional>
#include <map>

namespace {

constexpr double Pi = 3.14159265358979323846;

// Components run from 0 to 1, as cairo expects.
struct Rgb {
    double R, G, B;
};

// Tango palette: light, base and dark shade of each colour.
constexpr Rgb Green_Light{0.541, 0.886, 0.204}, Green{0.306, 0.604, 0.024}, Green_Dark{0.184, 0.361, 0.008};
constexpr Rgb Red_Light{0.937, 0.161, 0.161}, Red{0.8, 0.0, 0.0}, Red_Dark{0.643, 0.0, 0.0};
constexpr Rgb Yellow_Light{0.988, 0.914, 0.31}, Yellow{0.929, 0.831, 0.0}, Yellow_Dark{0.769, 0.627, 0.0};
constexpr Rgb Blue_Light{0.447, 0.624, 0.812}, Blue{0.204, 0.396, 0.643}, Blue_Dark{0.125, 0.29, 0.529};
constexpr Rgb Orange_Light{0.988, 0.686, 0.243}, Orange{0.961, 0.475, 0.0}, Orange_Dark{0.808, 0.361, 0.0};
constexpr Rgb Grey{0.333, 0.341, 0.325}, Grey_Light{0.827, 0.843, 0.812}, White{1, 1, 1};
constexpr Rgb Chat_Green{0.145, 0.827, 0.4}, Chat_Green_Dark{0.071, 0.549, 0.494};

void Set(cairo_t* cr, Rgb c, double alpha = 1) { cairo_set_source_rgba(cr, c.R, c.G, c.B, alpha); }

// Fills the current path with a top-to-bottom gradient from light to base and outlines it in dark;
// widths are in pixels whatever the scale.
void Fill_Shaded(cairo_t* cr, Rgb light, Rgb base, Rgb dark, double top, double bottom, double pixel)
{
    // The gradient runs vertically from y = top to y = bottom in the user space current when it is
    // set as the source, so unit-square coordinates work after Draw_Picture's scale.
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, top, 0, bottom);
    cairo_pattern_add_color_stop_rgb(shade, 0, light.R, light.G, light.B);
    cairo_pattern_add_color_stop_rgb(shade, 1, base.R, base.G, base.B);
    cairo_set_source(cr, shade);
    // fill_preserve keeps the path so the outline is stroked along exactly the filled shape; the
    // pattern can be destroyed after set_source because the context holds its own reference.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(shade);
    Set(cr, dark);
    // At a 24-pixel side, pixel is 1/24, so the outline is one device pixel wide.
    cairo_set_line_width(cr, pixel);
    cairo_stroke(cr);
}

void Rounded_Rectangle(cairo_t* cr, double x, double y, double w, double h, double r)
{
    // Corners go clockwise from the top right; the new sub-path stops a line being drawn from any
    // earlier current point. r should be at most half of w and h, or the corner arcs overlap.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -Pi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, Pi / 2);
    cairo_arc(cr, x + r, y + h - r, r, Pi / 2, Pi);
    cairo_arc(cr, x + r, y + r, r, Pi, 3 * Pi / 2);
    cairo_close_path(cr);
}

// A stroke drawn twice, dark and wide under light and narrow, so that it reads on any background.
void Double_Stroke(cairo_t* cr, Rgb outer, Rgb inner, double width, double pixel)
{
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    Set(cr, outer);
    cairo_set_line_width(cr, width);
    cairo_stroke_preserve(cr);
    Set(cr, inner);
    // The inner stroke is two pixels narrower, leaving one dark pixel on each side. At a 24-pixel
    // side, width 0.16 is 3.84 pixels outer and 1.84 inner.
    cairo_set_line_width(cr, width - 2 * pixel);
    cairo_stroke(cr);
}

void Check_Mark(cairo_t* cr, double pixel)
{
    cairo_move_to(cr, 0.28, 0.52);
    cairo_line_to(cr, 0.44, 0.68);
    cairo_line_to(cr, 0.73, 0.33);
    cairo_set_source_rgb(cr, 1, 1, 1);
    // The check is at least 0.12 units thick, or 2.2 pixels when that is more. At 16 pixels,
    // 2.2/16 is about 0.1375 and wins; at 48 pixels, 0.12 wins.
    cairo_set_line_width(cr, std::max(0.12, 2.2 * pixel));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// Each drawing works in the unit square; pixel is the size of one pixel in it.
using Drawing = std::function<void(cairo_t*, double pixel)>;

Drawing Star(Rgb light, Rgb base, Rgb dark)
{
    return [=](cairo_t* cr, double pixel) {
        // Ten corners 36 degrees apart, alternating outer radius 0.47 and inner radius 0.19,
        // starting straight up. With the centre at y = 0.54, the top tip is at 0.07 and the lower
        // tips at about 0.92, so the star fits inside the square. The first line_to acts as a
        // move_to because the path is empty.
        for (int point = 0; point < 10; ++point) {
            const double angle = -Pi / 2 + point * Pi / 5;
            const double radius = point % 2 == 0 ? 0.47 : 0.19;
            cairo_line_to(cr, 0.5 + radius * std::cos(angle), 0.54 + radius * std::sin(angle));
        }
        cairo_close_path(cr);
        // Round joins blunt the outline at the sharp tips.
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        Fill_Shaded(cr, light, base, dark, 0.1, 0.95, pixel);
    };
}

Drawing Tree_Arrow(double rotation)
{
    // The pixel size is unused. The rotation turns the arrow about the centre: 0 points right, and
    // Pi/2 points down because cairo's y grows downward. The transform lasts until Draw_Picture
    // restores the context.
    return [=](cairo_t* cr, double) {
        cairo_translate(cr, 0.5, 0.5);
        cairo_rotate(cr, rotation);
        cairo_move_to(cr, -0.12, -0.24);
        cairo_line_to(cr, 0.16, 0);
        cairo_line_to(cr, -0.12, 0.24);
        cairo_close_path(cr);
        Set(cr, Grey);
        cairo_fill(cr);
    };
}

void Divide(cairo_t* cr, double pixel)
{
    cairo_move_to(cr, 0.18, 0.5);
    cairo_line_to(cr, 0.82, 0.5);
    Double_Stroke(cr, Orange_Dark, Orange, 0.16, pixel);
    // Two dots of radius 0.1 sit above and below the bar, each shaded over its own height only.
    for (double y : {0.22, 0.78}) {
        cairo_arc(cr, 0.5, y, 0.1, 0, 2 * Pi);
        Fill_Shaded(cr, Orange_Light, Orange, Orange_Dark, y - 0.1, y + 0.1, pixel);
    }
}

void Multiply(cairo_t* cr, double pixel)
{
    cairo_move_to(cr, 0.22, 0.22);
    cairo_line_to(cr, 0.78, 0.78);
    // The move_to starts a separate line, so both strokes cross without a join and are drawn by
    // one Double_Stroke call.
    cairo_move_to(cr, 0.78, 0.22);
    cairo_line_to(cr, 0.22, 0.78);
    Double_Stroke(cr, Blue_Dark, Blue_Light, 0.17, pixel);
}

void No_Entry(cairo_t* cr, double pixel)
{
    cairo_arc(cr, 0.5, 0.5, 0.45, 0, 2 * Pi);
    Fill_Shaded(cr, Red_Light, Red, Red_Dark, 0.05, 0.95, pixel);
    // The white bar is filled with no outline.
    Rounded_Rectangle(cr, 0.2, 0.41, 0.6, 0.18, 0.04);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
}

void Ok_Circle(cairo_t* cr, double pixel)
{
    cairo_arc(cr, 0.5, 0.5, 0.45, 0, 2 * Pi);
    Fill_Shaded(cr, Green_Light, Green, Green_Dark, 0.05, 0.95, pixel);
    Check_Mark(cr, pixel);
}

void Green_Box(cairo_t* cr, double pixel)
{
    Rounded_Rectangle(cr, 0.1, 0.1, 0.8, 0.8, 0.12);
    Fill_Shaded(cr, Green_Light, Green, Green_Dark, 0.1, 0.9, pixel);
    Check_Mark(cr, pixel);
}

void Light_Bulb(cairo_t* cr, double pixel)
{
    // Seven rays at 30-degree steps from angle Pi to 2 Pi cover the upper half around the bulb's
    // centre. They run from radius 0.36 to 0.47, outside the glass of radius 0.26.
    for (int ray = 0; ray < 7; ++ray) {
        const double angle = Pi + ray * Pi / 6;
        cairo_move_to(cr, 0.5 + 0.36 * std::cos(angle), 0.4 + 0.36 * std::sin(angle));
        cairo_line_to(cr, 0.5 + 0.47 * std::cos(angle), 0.4 + 0.47 * std::sin(angle));
    }
    Set(cr, Orange);
    cairo_set_line_width(cr, 1.5 * pixel);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    // The arc runs over the top from 0.7 Pi to 2.3 Pi, leaving the gap at the bottom where the two
    // lines narrow to the neck at y = 0.74.
    cairo_arc(cr, 0.5, 0.4, 0.26, 0.7 * Pi, 2.3 * Pi);
    cairo_line_to(cr, 0.62, 0.74);
    cairo_line_to(cr, 0.38, 0.74);
    cairo_close_path(cr);
    Fill_Shaded(cr, White, Yellow_Light, Yellow_Dark, 0.14, 0.74, pixel);
    Rounded_Rectangle(cr, 0.37, 0.74, 0.26, 0.16, 0.05);
    // Grey is passed as both base and outline, so the cap has no darker rim.
    Fill_Shaded(cr, Grey_Light, Grey, Grey, 0.74, 0.9, pixel);
}

// A chat bubble with a telephone receiver: the picture of sending a message to a telephone's chat.
void Chat_Phone(cairo_t* cr, double pixel)
{
    // The arc leaves a gap at the lower left, and the line closes it through the tail's tip at
    // (0.08, 0.93).
    cairo_arc(cr, 0.53, 0.47, 0.4, 0.72 * Pi, 2.62 * Pi);
    cairo_line_to(cr, 0.08, 0.93);
    cairo_close_path(cr);
    Fill_Shaded(cr, Chat_Green, Chat_Green, Chat_Green_Dark, 0.05, 0.9, pixel);
    // A white arc of radius 0.2 forms the receiver's handle. The loop below puts a rounded block
    // at each end, turned to follow the arc.
    cairo_arc(cr, 0.53, 0.47, 0.2, 0.6 * Pi, 1.4 * Pi);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 0.1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    for (double angle : {0.6 * Pi, 1.4 * Pi}) {
        // Each end is drawn between save and restore, so the translate and rotate of the first
        // block do not move the second.
        cairo_save(cr);
        cairo_translate(cr, 0.53 + 0.2 * std::cos(angle), 0.47 + 0.2 * std::sin(angle));
        cairo_rotate(cr, angle);
        Rounded_Rectangle(cr, -0.05, -0.09, 0.12, 0.18, 0.04);
        cairo_fill(cr);
        cairo_restore(cr);
    }
}

// A jigsaw piece: a square body with two knobs, outlined outside only (the outline is stroked first and
// the union filled over it, so that no seam shows where the knobs join the body).
void Puzzle_Piece(cairo_t* cr, double pixel)
{
    // The path is built twice because stroking clears it; new_path drops whatever path was left
    // before.
    auto shape = [cr] {
        cairo_new_path(cr);
        cairo_rectangle(cr, 0.14, 0.3, 0.56, 0.56);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0.42, 0.2, 0.12, 0, 2 * Pi);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0.8, 0.58, 0.12, 0, 2 * Pi);
    };
    shape();
    Set(cr, Orange_Dark);
    // Two pixels wide, half of which the fill then covers, so one pixel of outline shows outside
    // and none inside.
    cairo_set_line_width(cr, 2 * pixel);
    cairo_stroke(cr);
    shape();
    // The gradient is set here rather than through Fill_Shaded, which would stroke after filling
    // and draw the seams between the body and the knobs.
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, 0.08, 0, 0.86);
    cairo_pattern_add_color_stop_rgb(shade, 0, Orange_Light.R, Orange_Light.G, Orange_Light.B);
    cairo_pattern_add_color_stop_rgb(shade, 1, Orange.R, Orange.G, Orange.B);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);
}

// The product's logo: a blue box receiving a downward arrow over the name "ORV Setup".
void Logo(cairo_t* cr, double width, double height)
{
    // The logo is laid out in a 200 by 150 unit design, scaled from the height and centred across
    // the width. Example: width 400 and height 150 give unit 1 and left 100.
    const double unit = height / 150;
    cairo_scale(cr, unit, unit);
    const double left = (width / unit - 200) / 2;
    cairo_translate(cr, left, 0);
    Rounded_Rectangle(cr, 50, 40, 100, 64, 12);
    // Outline widths here are design units, so they grow with the logo.
    Fill_Shaded(cr, Blue_Light, Blue, Blue_Dark, 40, 104, 2);
    Rounded_Rectangle(cr, 66, 56, 68, 8, 4);
    Set(cr, Blue_Dark);
    cairo_fill(cr);
    cairo_move_to(cr, 88, 6);
    cairo_line_to(cr, 112, 6);
    cairo_line_to(cr, 112, 40);
    cairo_line_to(cr, 128, 40);
    cairo_line_to(cr, 100, 74);
    cairo_line_to(cr, 72, 40);
    cairo_line_to(cr, 88, 40);
    cairo_close_path(cr);
    Fill_Shaded(cr, Green_Light, Green, Green_Dark, 6, 74, 2);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 30);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, "ORV Setup", &extents);
    // Subtracting x_bearing centres the ink of the text, not its advance, on x = 100; 140 is the
    // baseline.
    cairo_move_to(cr, 100 - extents.width / 2 - extents.x_bearing, 140);
    Set(cr, Blue_Dark);
    cairo_show_text(cr, "ORV Setup");
}

const std::map<std::string, Drawing>& Square_Drawings()
{
    // Built on the first call and shared afterwards; names must match exactly.
    static const std::map<std::string, Drawing> drawings{
        {"star-green", Star(Green_Light, Green, Green_Dark)},
        {"star-red", Star(Red_Light, Red, Red_Dark)},
        {"star-yellow", Star(Yellow_Light, Yellow, Yellow_Dark)},
        {"tree-right", Tree_Arrow(0)},
        {"tree-down", Tree_Arrow(Pi / 2)},
        {"tree-left", Tree_Arrow(Pi)},
        {"divide", Divide},
        {"multiply", Multiply},
        {"no-entry", No_Entry},
        {"ok-circle", Ok_Circle},
        {"green-box", Green_Box},
        {"light-bulb", Light_Bulb},
        {"chat-phone", Chat_Phone},
        {"puzzle-piece", Puzzle_Piece},
    };
    return drawings;
}

}  // namespace

bool Draw_Picture(cairo_t* cr, const std::string& name, double x, double y, double width, double height)
{
    cairo_save(cr);
    cairo_translate(cr, x, y);
    bool known = true;
    // "logo" is checked before the map and fills the whole rectangle instead of a square.
    if (name == "logo") {
        Logo(cr, width, height);
    } else {
        auto found = Square_Drawings().find(name);
        known = found != Square_Drawings().end();
        if (known) {
            // Example: a 40 by 24 rectangle gives side 24, an offset of 8 across and 0 down, and
            // pixel = 1/24.
            const double side = std::min(width, height);
            cairo_translate(cr, (width - side) / 2, (height - side) / 2);
            cairo_scale(cr, side, side);
            found->second(cr, 1 / side);
        }
    }
    cairo_restore(cr);
    // For an unknown name, nothing is drawn and false is returned.
    return known;
}
