/*
 * Fills a byte mask, one byte per pixel row by row, by testing each pixel centre against rounded
 * rectangles and polygons; Contains and On_Edge then only read that mask. Shapes only ever set
 * bytes, so successive adds form a union and no call clears a pixel. Parts of a shape beyond the
 * mask are clipped while filling, and points beyond it read as outside.
 */
#include "ui/windows/TqRegion.h"

#include <algorithm>

namespace {

// Caps each side, so the mask holds at most 4096 x 4096 bytes, 16 MiB.
constexpr int32_t Max_Side = 4096;

// Even-odd test of a pixel centre against the polygon's edges.
bool Inside_Polygon(std::span<const TPoint> points, double x, double y)
{
    bool inside = false;
    // j trails i, starting at the last point, so each edge, including the closing one from last to
    // first, is tested once.
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const TPoint& a = points[i];
        const TPoint& b = points[j];
        // An edge flips the state when it spans the centre's row and crosses it right of x; the
        // first test also ensures b.Y - a.Y is never zero when the division runs.
        if ((a.Y > y) != (b.Y > y) && x < double(b.X - a.X) * (y - a.Y) / double(b.Y - a.Y) + a.X)
            inside = !inside;
    }
    return inside;
}

}  // namespace

TqRegion::TqRegion(int32_t width, int32_t height)
    : Width_(std::clamp(width, 0, Max_Side)),
      Height_(std::clamp(height, 0, Max_Side)),
      Mask_(size_t(Width_) * size_t(Height_), 0)
{
}

void TqRegion::Add_Round_Rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t radius)
{
    // The radius is cut to half the shorter side: for 0..10 by 0..6 with radius 5 it becomes 3.
    const int32_t r = std::max(0, std::min({radius, (x2 - x1) / 2, (y2 - y1) / 2}));
    for (int32_t y = std::max(y1, 0); y < std::min(y2, Height_); ++y) {
        for (int32_t x = std::max(x1, 0); x < std::min(x2, Width_); ++x) {
            // Distance of the pixel centre from the nearest corner circle's centre, when in a corner.
            const double cx = x + 0.5 < x1 + r ? x1 + r : (x + 0.5 > x2 - r ? x2 - r : x + 0.5);
            const double cy = y + 0.5 < y1 + r ? y1 + r : (y + 0.5 > y2 - r ? y2 - r : y + 0.5);
            // Outside the corner squares the circle centre is the pixel centre itself, so the
            // distance is 0 and the pixel is set; radius 0 therefore gives a plain rectangle.
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            if (dx * dx + dy * dy <= double(r) * r)
                Set(x, y);
        }
    }
}

void TqRegion::Add_Polygon(std::span<const TPoint> points)
{
    if (points.size() < 3)
        return;
    int32_t top = Height_, bottom = 0, left = Width_, right = 0;
    for (const TPoint& p : points) {
        top = std::min(top, p.Y), bottom = std::max(bottom, p.Y);
        left = std::min(left, p.X), right = std::max(right, p.X);
    }
    // bottom + 1 and right + 1 keep pixels on the lowest row and rightmost column of the points in
    // the scan.
    for (int32_t y = std::max(top, 0); y < std::min(bottom + 1, Height_); ++y)
        for (int32_t x = std::max(left, 0); x < std::min(right + 1, Width_); ++x)
            if (Inside_Polygon(points, x + 0.5, y + 0.5))
                Set(x, y);
}

bool TqRegion::Contains(int32_t x, int32_t y) const
{
    return x >= 0 && y >= 0 && x < Width_ && y < Height_ && Mask_[size_t(y) * size_t(Width_) + size_t(x)] != 0;
}

bool TqRegion::On_Edge(int32_t x, int32_t y) const
{
    // Contains is false beyond the mask, so region pixels on the mask's own border count as edge.
    return Contains(x, y) && (!Contains(x - 1, y) || !Contains(x + 1, y) || !Contains(x, y - 1) || !Contains(x, y + 1));
}
