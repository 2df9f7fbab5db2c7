/*
 * Draws onto a bitmap's pixels in place through a cairo context that is made in the constructor
 * and destroyed, after a flush, in the destructor. Text goes to the shared Pango text. A shape
 * builds a path, fills it with the brush while keeping the path, then strokes it with the pen,
 * which clears the path. Small polygons are drawn once onto a clear bitmap, kept in the thread's
 * shape cache and composed onto the surface on later calls.
 */
#include "ui/surface/cairo/TqCairo_Canvas.h"

#include "ui/surface/cairo/Cairo_Color.h"
#include "ui/surface/cairo/TqPango_Text.h"
#include "ui/surface/TqShape_Cache.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

// Pen widths are clamped to the range 1 to Max_Pen_Width, so a width of 0 or less still draws one
// pixel.
constexpr int32_t Max_Pen_Width = 1000;
// Shapes with more corners than this are drawn directly: they are not the repeated faces of controls.
constexpr size_t Max_Cached_Points = 64;

// The bitmap's pixels as a cairo surface, without a copy; cairo only reads them.
cairo_surface_t* Wrap(const TBitmap& bitmap)
{
    auto* data = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(bitmap.Pixels()));
    return cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, bitmap.Width(), bitmap.Height(),
                                               bitmap.Stride());
}

// Dashes in multiples of the pen width.
void Set_Dash(cairo_t* cairo, TPenStyle style, double width)
{
    // A pen 2 wide gives psDash 6 on and 2 off, and psDashDot 6, 2, 2, 2; every other style
    // strokes solid.
    const double dash[] = {3 * width, width}, dot[] = {width, width}, dash_dot[] = {3 * width, width, width, width};
    switch (style) {
    case psDash:
        return cairo_set_dash(cairo, dash, 2, 0);
    case psDot:
        return cairo_set_dash(cairo, dot, 2, 0);
    case psDashDot:
        return cairo_set_dash(cairo, dash_dot, 4, 0);
    default:
        return cairo_set_dash(cairo, nullptr, 0, 0);
    }
}

}  // namespace

TqCairo_Canvas::TqCairo_Canvas(TBitmap& bitmap)
    : Surface_(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(bitmap.Pixels()),
                                                   CAIRO_FORMAT_ARGB32, bitmap.Width(), bitmap.Height(),
                                                   bitmap.Stride())),
      Cairo_(cairo_create(Surface_))
{
}

TqCairo_Canvas::~TqCairo_Canvas()
{
    // Pending drawing reaches the pixels first, and the context is destroyed before the surface it
    // draws on.
    Flush();
    cairo_destroy(Cairo_);
    cairo_surface_destroy(Surface_);
}

void TqCairo_Canvas::Flush() { cairo_surface_flush(Surface_); }

TSize TqCairo_Canvas::GetTextExtentPoint32W(std::u16string_view text)
{
    return TqPango_Text::Instance().Extent(Font, text);
}

void TqCairo_Canvas::DrawTextW(std::u16string_view text, const TRect& rect, uint32_t flags)
{
    TqPango_Text::Instance().Draw(Cairo_, Font, text, rect, flags);
}

void TqCairo_Canvas::FillRect(const TRect& rect)
{
    if (Brush.Style == bsClear || rect.Empty())
        return;
    Set_Source_Color(Cairo_, Brush.Color);
    cairo_rectangle(Cairo_, rect.Left, rect.Top, rect.Width(), rect.Height());
    cairo_fill(Cairo_);
}

int32_t TqCairo_Canvas::Pen_Width() const { return std::clamp(Pen.Width, 1, Max_Pen_Width); }

// A 1-wide stroke along y = 3 then lies on 3.5 and fills exactly pixel row 3; a 2-wide stroke
// stays on 3 and fills rows 2 and 3.
double TqCairo_Canvas::Pen_Offset() const { return Pen_Width() % 2 ? 0.5 : 0; }

void TqCairo_Canvas::Fill_Path_With_Brush()
{
    if (Brush.Style == bsClear)
        return;
    Set_Source_Color(Cairo_, Brush.Color);
    cairo_fill_preserve(Cairo_);
}

void TqCairo_Canvas::Stroke_Path_With_Pen(cairo_antialias_t antialias)
{
    // A clear pen draws nothing but still drops the path, so the next shape does not add to it.
    if (Pen.Style == psClear) {
        cairo_new_path(Cairo_);
        return;
    }
    // The saved state keeps the colour, width, antialiasing, join and dash from leaking into later
    // drawing; the path is not part of that state, so the stroke's clearing of it stands.
    cairo_save(Cairo_);
    Set_Source_Color(Cairo_, Pen.Color);
    cairo_set_line_width(Cairo_, Pen_Width());
    cairo_set_antialias(Cairo_, antialias);
    // Round joins reach half the pen beyond a corner, never a long mitre past a sharp tip.
    cairo_set_line_join(Cairo_, CAIRO_LINE_JOIN_ROUND);
    Set_Dash(Cairo_, Pen.Style, Pen_Width());
    cairo_stroke(Cairo_);
    cairo_restore(Cairo_);
}

void TqCairo_Canvas::Draw_Line(TPoint from, TPoint to)
{
    const double offset = Pen_Offset();
    cairo_move_to(Cairo_, from.X + offset, from.Y + offset);
    cairo_line_to(Cairo_, to.X + offset, to.Y + offset);
    // Thin lines are sampled at pixel centres, so they land on whole pixels and leave out the end point.
    Stroke_Path_With_Pen(Pen_Width() == 1 ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
}

void TqCairo_Canvas::Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // The stroke is centred on the outline, so each radius loses half a pen on each side and the
    // stroke's outer edge meets the box: x from 0 to 10 with a pen 2 wide gives radius 4 around 5.
    // A box no wider than the pen draws nothing.
    const double radius_x = (std::abs(x2 - x1) - Pen_Width()) / 2.0;
    const double radius_y = (std::abs(y2 - y1) - Pen_Width()) / 2.0;
    if (radius_x <= 0 || radius_y <= 0)
        return;
    cairo_new_path(Cairo_);
    cairo_save(Cairo_);
    cairo_translate(Cairo_, (x1 + x2) / 2.0, (y1 + y2) / 2.0);
    cairo_scale(Cairo_, radius_x, radius_y);
    cairo_arc(Cairo_, 0, 0, 1, 0, 2 * M_PI);
    // Restoring before the fill and stroke keeps the pen round instead of stretched with the
    // ellipse.
    cairo_restore(Cairo_);
    Fill_Path_With_Brush();
    Stroke_Path_With_Pen(CAIRO_ANTIALIAS_DEFAULT);
}

void TqCairo_Canvas::Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const TRect box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    if (box.Empty())
        return;
    FillRect(box);
    // The stroke runs half a pen inside the filled box: (0, 0, 10, 10) with a pen 1 wide strokes
    // the 9 by 9 outline at (0.5, 0.5), covering pixels 0 to 9.
    const double inset = Pen_Width() / 2.0;
    cairo_rectangle(Cairo_, box.Left + inset, box.Top + inset, box.Width() - Pen_Width(), box.Height() - Pen_Width());
    Stroke_Path_With_Pen(CAIRO_ANTIALIAS_NONE);
}

void TqCairo_Canvas::Polygon(std::span<const TPoint> points)
{
    if (points.size() < 2)
        return;
    cairo_set_fill_rule(Cairo_, CAIRO_FILL_RULE_EVEN_ODD);
    const std::optional<TRect> box = Cached_Shape_Box(points);
    if (!box) {
        Draw_Polygon(points);
        return;
    }
    const std::string key = Shape_Key(points, *box);
    TqShape_Cache& cache = TqShape_Cache::Of_This_Thread();
    const TBitmap* picture = cache.Find(key);
    if (!picture)
        picture = &cache.Keep(key, Polygon_Picture(points, *box));
    // The picture is composed at the box's top-left corner, so the same shape at another place
    // reuses it.
    Draw(box->Left, box->Top, *picture);
}

std::optional<TRect> TqCairo_Canvas::Cached_Shape_Box(std::span<const TPoint> points) const
{
    if (points.size() > Max_Cached_Points)
        return std::nullopt;
    // The pen reaches half its width beyond the outline, and smoothing one pixel more.
    const int64_t reach = Pen_Width() / 2 + 2;
    int64_t left = points[0].X, top = points[0].Y, right = left, bottom = top;
    for (const TPoint& point : points) {
        left = std::min<int64_t>(left, point.X), top = std::min<int64_t>(top, point.Y);
        right = std::max<int64_t>(right, point.X), bottom = std::max<int64_t>(bottom, point.Y);
    }
    // Corners (0, 0), (10, 0), (10, 10) with a pen 1 wide reach 2, giving the box (-2, -2, 13, 13)
    // of 225 pixels; the extra 1 keeps the pixel at 12 inside. The bounds are 64-bit, so corners
    // near the int32 limits cannot overflow here.
    left -= reach, top -= reach, right += reach + 1, bottom += reach + 1;
    if ((right - left) * (bottom - top) > TqShape_Cache::Max_Picture_Pixels || left < INT32_MIN || top < INT32_MIN ||
        right > INT32_MAX || bottom > INT32_MAX)
        return std::nullopt;
    return TRect{int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)};
}

std::string TqCairo_Canvas::Shape_Key(std::span<const TPoint> points, const TRect& box) const
{
    std::string key;
    const auto append = [&key](int64_t value) { key.append(reinterpret_cast<const char*>(&value), sizeof value); };
    for (int64_t value : {int64_t(Pen.Color), int64_t(Pen_Width()), int64_t(Pen.Style), int64_t(Brush.Color),
                          int64_t(Brush.Style)})
        append(value);
    for (const TPoint& point : points)
        append(int64_t(point.X - box.Left) << 32 | uint32_t(point.Y - box.Top));
    return key;
}

TBitmap TqCairo_Canvas::Polygon_Picture(std::span<const TPoint> points, const TRect& box) const
{
    // The bitmap starts with every pixel 0 and has the box's size; shifting the corners by the
    // box's top-left keeps their place within it.
    TBitmap picture(box.Width(), box.Height(), 0);
    std::vector<TPoint> moved(points.begin(), points.end());
    for (TPoint& point : moved)
        point = {point.X - box.Left, point.Y - box.Top};
    TqCairo_Canvas canvas(picture);
    canvas.Pen = Pen;
    canvas.Brush = Brush;
    cairo_set_fill_rule(canvas.Cairo_, CAIRO_FILL_RULE_EVEN_ODD);
    canvas.Draw_Polygon(moved);
    // The flush puts the drawing into the pixels before the picture is returned, rather than only
    // when the canvas goes at the end of the scope.
    canvas.Flush();
    return picture;
}

void TqCairo_Canvas::Draw_Polygon(std::span<const TPoint> points)
{
    const double offset = Pen_Offset();
    cairo_new_path(Cairo_);
    for (const TPoint& point : points)
        cairo_line_to(Cairo_, point.X + offset, point.Y + offset);
    cairo_close_path(Cairo_);
    Fill_Path_With_Brush();
    Stroke_Path_With_Pen(CAIRO_ANTIALIAS_DEFAULT);
}

void TqCairo_Canvas::Draw(int32_t x, int32_t y, const TBitmap& bitmap)
{
    if (bitmap.Empty())
        return;
    // The bitmap is composed over the surface at (x, y), limited to its own rectangle; the
    // borrowing surface is destroyed once the fill has read it.
    cairo_surface_t* source = Wrap(bitmap);
    cairo_set_source_surface(Cairo_, source, x, y);
    cairo_rectangle(Cairo_, x, y, bitmap.Width(), bitmap.Height());
    cairo_fill(Cairo_);
    cairo_surface_destroy(source);
}

void TqCairo_Canvas::StretchDraw(const TRect& rect, const TBitmap& bitmap)
{
    if (bitmap.Empty() || rect.Empty())
        return;
    cairo_surface_t* source = Wrap(bitmap);
    cairo_save(Cairo_);
    cairo_rectangle(Cairo_, rect.Left, rect.Top, rect.Width(), rect.Height());
    cairo_clip(Cairo_);
    cairo_translate(Cairo_, rect.Left, rect.Top);
    // A 16 by 16 bitmap drawn into a 32 by 8 rectangle is scaled by 2 across and by 0.5 down; the
    // clip keeps it inside rect.
    cairo_scale(Cairo_, double(rect.Width()) / bitmap.Width(), double(rect.Height()) / bitmap.Height());
    cairo_set_source_surface(Cairo_, source, 0, 0);
    // Edge pixels are repeated outward so that the scaled picture does not fade at its borders.
    cairo_pattern_set_extend(cairo_get_source(Cairo_), CAIRO_EXTEND_PAD);
    cairo_paint(Cairo_);
    cairo_restore(Cairo_);
    cairo_surface_destroy(source);
}

void TqCairo_Canvas::Push_Clip(const TRect& rect)
{
    cairo_save(Cairo_);
    cairo_rectangle(Cairo_, rect.Left, rect.Top, std::max(rect.Width(), 0), std::max(rect.Height(), 0));
    cairo_clip(Cairo_);
    ++Clip_Depth_;
}

void TqCairo_Canvas::Pop_Clip()
{
    // A pop with no clip open does nothing, so it never restores a state that Push_Clip did not
    // save.
    if (Clip_Depth_ == 0)
        return;
    cairo_restore(Cairo_);
    --Clip_Depth_;
}
