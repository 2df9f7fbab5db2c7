#pragma once
// The drawing surface over a bitmap's pixels, drawn by GDI with text through Uniscribe. GDI cannot draw
// on memory it did not allocate, so each operation draws on a copy of the box it can touch (its reach
// within the clip) in a DIB section and copies that box back: the bitmap's pixels are up to date after
// every operation, and the cost stays linear in the area drawn. The bitmap must outlive the canvas and
// keep its size while the canvas is open.

#include "ui/surface/TCanvas.h"

#include <memory>
#include <vector>

class TqGdi_Scratch;

class TqGdi_Canvas : public TCanvas {
public:
    explicit TqGdi_Canvas(TBitmap& bitmap);
    ~TqGdi_Canvas() override;
    TqGdi_Canvas(const TqGdi_Canvas&) = delete;
    TqGdi_Canvas& operator=(const TqGdi_Canvas&) = delete;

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

    // Every operation reaches the pixels when it returns; this waits for GDI's queue to be empty.
    void Flush();

protected:
    void Draw_Line(TPoint from, TPoint to) override;

private:
    enum class Blending : uint8_t { Opaque, Alpha };
    // Loads the pixels of reach inside the clip into the scratch DIB, runs paint(HDC) on it and stores
    // them back: opaque drawing gets its alpha back, alpha blending keeps what it computed.
    template <typename Paint> void Paint_In(const TRect& reach, Blending blending, Paint paint);
    // The pen's reach beyond the line or outline it draws.
    TRect Widened(const TRect& box) const;
    int32_t Pen_Width() const;
    // Blends part of bitmap, scaled to rect.
    void Blend(const TRect& rect, const TBitmap& bitmap, const TRect& part);

    TBitmap& Bitmap_;
    std::unique_ptr<TqGdi_Scratch> Scratch_;
    // The clips in force, each already inside the one before; the bitmap's bounds first.
    std::vector<TRect> Clips_;
};
