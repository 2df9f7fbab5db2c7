/*
 * Paints a control into its window image: fills the image with Color, points Canvas at it for the
 * length of Paint, then flushes.
 */
#include "ui/windows/TCustomControl.h"

#include "ui/surface/TqBitmap_Canvas.h"

#include <algorithm>

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner)
{
}

void TCustomControl::Paint_Window(TBitmap& image)
{
    const uint32_t face = TBitmap::Opaque(Color());
    if (image.Width() == Width() && image.Height() == Height())
        std::fill(image.Pixels(), image.Pixels() + int64_t(image.Width()) * image.Height(), face);
    else
        image.SetSize(Width(), Height(), face);
    TqBitmap_Canvas canvas(image);
    Canvas_ = &canvas;
    // An exception from Paint is swallowed, so Canvas_ is always reset and the canvas flushed.
    try {
        Paint();
    } catch (...) {
    }
    Canvas_ = nullptr;
    canvas.Flush();
}
