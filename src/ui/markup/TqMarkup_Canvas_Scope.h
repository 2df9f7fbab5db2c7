#pragma once
// The surface settings of one markup pass. It remembers the font colour, size and style, the pen colour
// and style and the brush colour and style, starts the pass with a solid 1-pixel pen and a clear brush,
// and puts the remembered settings back when it goes out of scope (the pen width stays 1): the passes
// change the settings item by item, and the control that called them must find its own afterwards.

#include "ui/surface/TCanvas.h"

class TqMarkup_Canvas_Scope {
public:
    explicit TqMarkup_Canvas_Scope(TCanvas& canvas)
        : Canvas_(canvas), Font_(canvas.Font), Pen_(canvas.Pen), Brush_(canvas.Brush)
    {
        canvas.Pen.Width = 1;
        canvas.Pen.Style = psSolid;
        canvas.Brush.Style = bsClear;
    }
    ~TqMarkup_Canvas_Scope()
    {
        Canvas_.Font.Color = Font_.Color;
        Canvas_.Font.Size = Font_.Size;
        Canvas_.Font.Style = Font_.Style;
        Canvas_.Pen.Color = Pen_.Color;
        Canvas_.Pen.Style = Pen_.Style;
        Canvas_.Brush = Brush_;
    }
    TqMarkup_Canvas_Scope(const TqMarkup_Canvas_Scope&) = delete;
    TqMarkup_Canvas_Scope& operator=(const TqMarkup_Canvas_Scope&) = delete;

    // The font as it was when the pass began.
    const TCanvas_Font& Start_Font() const { return Font_; }

private:
    TCanvas& Canvas_;
    const TCanvas_Font Font_;
    const TCanvas_Pen Pen_;
    const TCanvas_Brush Brush_;
};
