/*
 * LineTo draws through the implementation's Draw_Line, then moves the pen to the end point.
 */
#include "ui/surface/TCanvas.h"

void TCanvas::LineTo(int32_t x, int32_t y)
{
    Draw_Line(Pen_Pos_, {x, y});
    Pen_Pos_ = {x, y};
}

void TCanvas::Assign_Settings(const TCanvas& other)
{
    Font = other.Font;
    Pen = other.Pen;
    Brush = other.Brush;
    Pen_Pos_ = other.Pen_Pos_;
}
