#pragma once
// The drawing surface over a bitmap's pixels, drawn by cairo with text through Pango. The bitmap is
// drawn on in place (no copy): it must outlive the canvas and keep its size while the canvas is open.

#include "ui/surface/TCanvas.h"

#include <cairo.h>

#include <optional>
#include <string>

class TqCairo_Canvas : public TCanvas {
public:
    explicit TqCairo_Canvas(TBitmap& bitmap);
    ~TqCairo_Canvas() override;
    TqCairo_Canvas(const TqCairo_Canvas&) = delete;
    TqCairo_Canvas& operator=(const TqCairo_Canvas&) = delete;

    TSize GetTextExtentPoint32W(std::u16string_view text) override;
    void DrawTextW(std::u16string_view text, const TRect& rect, uint32_t flags) override;
    void FillRect(const TRect& rect) override;
    void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    void Polygon(std::span<const TPoint> points) override;
    void Draw(int32_t x, int32_t y, const TBitmap& bitmap) override;
    void StretchDraw(const TRect& rect, const TBitmap& bitmap) override;
    void Push_Clip(const TRect& rect) override;
    void Pop_Clip() override;

    // Makes everything drawn so far visible in the bitmap's pixels.
    void Flush();

protected:
    void Draw_Line(TPoint from, TPoint to) override;

private:
    // Fills the current path with the brush and keeps it, unless the brush is clear.
    void Fill_Path_With_Brush();
    // Strokes the current path with the pen, then clears it.
    void Stroke_Path_With_Pen(cairo_antialias_t antialias);
    // Polygons: the box their picture covers (none for a shape too large or too complex to keep), the key of their picture in the shape cache, the picture
    // drawn on a clear bitmap, and the drawing itself.
    std::optional<TRect> Cached_Shape_Box(std::span<const TPoint> points) const;
    std::string Shape_Key(std::span<const TPoint> points, const TRect& box) const;
    TBitmap Polygon_Picture(std::span<const TPoint> points, const TRect& box) const;
    void Draw_Polygon(std::span<const TPoint> points);
    // Half a pixel for odd pen widths, so that their strokes cover whole pixels.
    double Pen_Offset() const;
    int32_t Pen_Width() const;

    cairo_surface_t* Surface_ = nullptr;
    cairo_t* Cairo_ = nullptr;
    int Clip_Depth_ = 0;
};
