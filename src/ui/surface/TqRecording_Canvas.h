#pragma once
// A drawing surface that records every operation with its arguments and the font, pen and brush in
// force, so that tests can check what was drawn where without comparing images. It can pass every
// operation on to a real surface; without one it measures text by a fixed rule instead of a font:
// each UTF-16 unit is Size * 6 / 10 pixels wide (one more in bold) and a line is 2 * Size high
// ("" measures (0, 0)).

#include "ui/surface/TCanvas.h"

#include <string>
#include <vector>

enum class TqCanvas_Op {
    Text_Extent,
    Draw_Text,
    Fill_Rect,
    Line,
    Ellipse,
    Rectangle,
    Polygon,
    Draw,
    Stretch_Draw,
    Push_Clip,
    Pop_Clip,
};

struct TqCanvas_Record {
    TqCanvas_Op Op = TqCanvas_Op::Text_Extent;
    // The text box, the filled or clipped rectangle, the shape's corners, the bitmap's place.
    TRect Rect;
    // The ends of a line, the corners of a polygon.
    std::vector<TPoint> Points;
    std::u16string Text;
    uint32_t Flags = 0;
    const TBitmap* Bitmap = nullptr;
    TCanvas_Font Font;
    TCanvas_Pen Pen;
    TCanvas_Brush Brush;
};

class TqRecording_Canvas : public TCanvas {
public:
    explicit TqRecording_Canvas(TCanvas* forward_to = nullptr) : Target_(forward_to) {}

    std::vector<TqCanvas_Record> Records;

    // The records of one kind of operation, in order.
    std::vector<TqCanvas_Record> Of(TqCanvas_Op op) const;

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

protected:
    void Draw_Line(TPoint from, TPoint to) override;

private:
    // Appends a record of op with the settings in force, and hands the settings to the target.
    TqCanvas_Record& Record(TqCanvas_Op op);

    TCanvas* Target_;
};
