#include "ui/windows/TCustomControl.h"

#include "ui/surface/TqCairo_Canvas.h"

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner)
{
}

void TCustomControl::Paint_Window(TBitmap& image)
{
    TWinControl::Paint_Window(image);
    TqCairo_Canvas canvas(image);
    Canvas_ = &canvas;
    try {
        Paint();
    } catch (...) {
    }
    Canvas_ = nullptr;
    canvas.Flush();
}
