#pragma once
// The GDI side of a canvas: a memory DC with a 32-bit top-down DIB section, where each operation draws
// on a copy of the box of the bitmap it can touch. Load copies the box in and points the DC's
// coordinates at it (the box's corner is the DIB's first pixel), Store copies the drawn box back.
//
// GDI writes 0 into the alpha byte of what it draws. For such drawing the box is loaded with every
// alpha at 255, and a pixel whose alpha or colour changed is taken as drawn: it goes back opaque, and
// the pixels GDI left alone keep the bitmap's own value. AlphaBlend computes alpha itself, so blends
// load and store the pixels as they are.

#include "platform/TBitmap.h"
#include "ui/surface/Geometry.h"

#include <windows.h>

class TqGdi_Scratch {
public:
    enum class Alpha { Marked, Blended };

    TqGdi_Scratch();
    ~TqGdi_Scratch();
    TqGdi_Scratch(const TqGdi_Scratch&) = delete;
    TqGdi_Scratch& operator=(const TqGdi_Scratch&) = delete;

    // false when GDI could not give a DIB of the box's size.
    bool Load(const TBitmap& bitmap, const TRect& box, Alpha alpha);
    void Store(TBitmap& bitmap, const TRect& box, Alpha alpha) const;
    HDC Dc() const { return Dc_; }

private:
    bool Reserve(int32_t width, int32_t height);
    uint32_t* Row(int32_t y) const { return Pixels_ + int64_t(y) * Width_; }

    HDC Dc_ = nullptr;
    HBITMAP Dib_ = nullptr;
    HGDIOBJ Old_Bitmap_ = nullptr;
    uint32_t* Pixels_ = nullptr;
    int32_t Width_ = 0;
    int32_t Height_ = 0;
};
