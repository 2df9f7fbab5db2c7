#include "ui/image/Picture_Fit.h"

#include "ui/surface/TqCairo_Canvas.h"

#include <algorithm>
#include <span>

namespace {

uint32_t Red(uint32_t argb) { return (argb >> 16) & 0xFF; }
uint32_t Green(uint32_t argb) { return (argb >> 8) & 0xFF; }
uint32_t Blue(uint32_t argb) { return argb & 0xFF; }
uint32_t Pack(uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | r << 16 | g << 8 | b; }

}  // namespace

TRect Fit_Rect(int width, int height, int area_width, int area_height)
{
    if (width <= 0 || height <= 0 || area_width <= 0 || area_height <= 0)
        return {};
    // The side that meets the area's edge first decides the scale; 64-bit products never overflow.
    int fit_w = area_width, fit_h = area_height;
    if (int64_t(width) * area_height > int64_t(height) * area_width)
        fit_h = int(std::max<int64_t>(1, int64_t(height) * area_width / width));
    else
        fit_w = int(std::max<int64_t>(1, int64_t(width) * area_height / height));
    const int left = (area_width - fit_w) / 2, top = (area_height - fit_h) / 2;
    return {left, top, left + fit_w, top + fit_h};
}

TRect Preview_Rect(int width, int height, int area_width, int area_height)
{
    if (width <= 0 || height <= 0 || width > area_width || height > area_height)
        return Fit_Rect(width, height, area_width, area_height);
    const int left = (area_width - width) / 2, top = (area_height - height) / 2;
    return {left, top, left + width, top + height};
}

TBitmap Resized_Picture(const TBitmap& source, int width, int height, bool fit, TColor background)
{
    TBitmap result(width, height, TBitmap::Opaque(background));
    if (result.Empty() || source.Empty())
        return result;
    TqCairo_Canvas canvas(result);
    const TRect place = fit ? Fit_Rect(source.Width(), source.Height(), width, height) : TRect{0, 0, width, height};
    canvas.StretchDraw(place, source);
    canvas.Flush();
    return result;
}

void Convert_To_Grey(TBitmap& picture)
{
    for (int y = 0; y < picture.Height(); ++y)
        for (uint32_t& pixel : std::span(picture.Row(y), size_t(picture.Width()))) {
            const uint32_t grey = (299 * Red(pixel) + 587 * Green(pixel) + 114 * Blue(pixel) + 500) / 1000;
            pixel = Pack(grey, grey, grey);
        }
}

void Smooth_Picture(TBitmap& picture)
{
    const TBitmap source = picture;
    const int w = source.Width(), h = source.Height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t r = 0, g = 0, b = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const uint32_t pixel = source.Pixel(std::clamp(x + dx, 0, w - 1), std::clamp(y + dy, 0, h - 1));
                    r += Red(pixel), g += Green(pixel), b += Blue(pixel);
                }
            picture.Row(y)[x] = Pack((r + 4) / 9, (g + 4) / 9, (b + 4) / 9);
        }
}
