/*
 * Holds one memory DC with a DIB that only grows; Load calls Reserve, copies the box in and moves
 * the DC's origin to the box's corner, and Store copies it back. GdiFlush runs before each copy so
 * that queued GDI drawing has finished with the DIB's memory.
 */
#include "ui/surface/gdi/TqGdi_Scratch.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t Alpha_Mask = 0xFF000000;
constexpr uint32_t Color_Mask = 0x00FFFFFF;

}  // namespace

TqGdi_Scratch::TqGdi_Scratch() : Dc_(CreateCompatibleDC(nullptr)) {}

TqGdi_Scratch::~TqGdi_Scratch()
{
    if (Old_Bitmap_)
        SelectObject(Dc_, Old_Bitmap_);
    if (Dib_)
        DeleteObject(Dib_);
    DeleteDC(Dc_);
}

bool TqGdi_Scratch::Reserve(int32_t width, int32_t height)
{
    if (width <= Width_ && height <= Height_)
        return true;
    // The DIB only grows, so that a canvas's many small operations reuse it.
    width = std::max(width, Width_);
    height = std::max(height, Height_);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down, like TBitmap
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(Dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib)
        return false;
    // The first selection returns the DC's own bitmap, which is kept and put back in the
    // destructor; later selections return the previous DIB, which is deleted below.
    HGDIOBJ previous = SelectObject(Dc_, dib);
    if (!Old_Bitmap_)
        Old_Bitmap_ = previous;
    if (Dib_)
        DeleteObject(Dib_);
    Dib_ = dib;
    Pixels_ = static_cast<uint32_t*>(bits);
    Width_ = width;
    Height_ = height;
    return true;
}

bool TqGdi_Scratch::Load(const TBitmap& bitmap, const TRect& box, Alpha alpha)
{
    if (!Reserve(box.Width(), box.Height()))
        return false;
    GdiFlush();
    const size_t count = size_t(box.Width());
    // Only the box's own width of each scratch row is used; rows are Width_ pixels apart.
    for (int32_t y = 0; y < box.Height(); ++y) {
        const uint32_t* from = bitmap.Row(box.Top + y) + box.Left;
        uint32_t* to = Row(y);
        if (alpha == Alpha::Blended)
            std::memcpy(to, from, count * 4);
        else
            for (size_t x = 0; x < count; ++x)
                to[x] = from[x] | Alpha_Mask;
    }
    // Bitmap coordinate (box.Left, box.Top) now addresses the DIB's first pixel.
    SetWindowOrgEx(Dc_, box.Left, box.Top, nullptr);
    return true;
}

void TqGdi_Scratch::Store(TBitmap& bitmap, const TRect& box, Alpha alpha) const
{
    GdiFlush();
    const size_t count = size_t(box.Width());
    for (int32_t y = 0; y < box.Height(); ++y) {
        const uint32_t* from = Row(y);
        uint32_t* to = bitmap.Row(box.Top + y) + box.Left;
        if (alpha == Alpha::Blended) {
            std::memcpy(to, from, count * 4);
            continue;
        }
        for (size_t x = 0; x < count; ++x) {
            const uint32_t drawn = from[x];
            // A pixel counts as drawn when its alpha is no longer 255 or its colour changed; GDI's
            // zero alpha also marks pixels redrawn in the same colour.
            if ((drawn & Alpha_Mask) != Alpha_Mask || (drawn & Color_Mask) != (to[x] & Color_Mask))
                to[x] = drawn | Alpha_Mask;
        }
    }
}
