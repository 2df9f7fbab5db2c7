#pragma once
// The shape of a window that is not a plain rectangle: a mask of the window's pixels, built as the
// union of rounded rectangles and polygons. Pixels outside it are not part of the window (they show
// what lies below and take no mouse input).

#include "ui/surface/Geometry.h"

#include <cstdint>
#include <span>
#include <vector>

class TqRegion {
public:
    // An empty region over a window of width x height (sides clamped to 0..4096).
    TqRegion(int32_t width, int32_t height);

    int32_t Width() const { return Width_; }
    int32_t Height() const { return Height_; }

    // Adds the rectangle (x1, y1)-(x2, y2) with corners rounded to the given radius.
    void Add_Round_Rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t radius);
    // Adds the pixels whose centres lie inside the polygon.
    void Add_Polygon(std::span<const TPoint> points);

    bool Contains(int32_t x, int32_t y) const;
    // A pixel of the region with a neighbour (left, right, above, below) outside it.
    bool On_Edge(int32_t x, int32_t y) const;

private:
    void Set(int32_t x, int32_t y) { Mask_[size_t(y) * size_t(Width_) + size_t(x)] = 1; }

    int32_t Width_;
    int32_t Height_;
    std::vector<uint8_t> Mask_;
};
