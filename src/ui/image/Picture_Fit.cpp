/*
 * Places pictures fitted and centred in an area and makes resized, grey and smoothed copies of
 * 32-bit ARGB bitmaps, read a channel at a time through Channel. Resized_Picture draws through a
 * bitmap canvas onto an opaque background and flushes it before returning; the grey and smoothing
 * passes rewrite the bitmap in place.
 */
#include "ui/image/Picture_Fit.h"

#include "ui/surface/TqBitmap_Canvas.h"

#include <algorithm>
#include <span>

namespace {

// Channels of a premultiplied pixel: blending them as they are keeps transparent parts transparent.
uint32_t Channel(uint32_t argb, int shift) { return (argb >> shift) & 0xFF; }

}  // namespace

TRect Fit_Rect(int width, int height, int area_width, int area_height)
{
    if (width <= 0 || height <= 0 || area_width <= 0 || area_height <= 0)
        return {};
    // The side that meets the area's edge first decides the scale; 64-bit products never overflow.
    int fit_w = area_width, fit_h = area_height;
    // Compares the proportions without dividing: a 400 x 100 picture in a 200 x 200 area gives
    // 40000 > 20000, so the width fills and fit_h = 100 * 200 / 400 = 50, placed at top 75.
    if (int64_t(width) * area_height > int64_t(height) * area_width)
        fit_h = int(std::max<int64_t>(1, int64_t(height) * area_width / width));
    else
        fit_w = int(std::max<int64_t>(1, int64_t(width) * area_height / height));
    const int left = (area_width - fit_w) / 2, top = (area_height - fit_h) / 2;
    return {left, top, left + fit_w, top + fit_h};
}

TRect Preview_Rect(int width, int height, int area_width, int area_height)
{
    // A picture that already fits keeps its own size; a larger or empty one goes to Fit_Rect.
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
    TqBitmap_Canvas canvas(result);
    const TRect place = fit ? Fit_Rect(source.Width(), source.Height(), width, height) : TRect{0, 0, width, height};
    canvas.StretchDraw(place, source);
    canvas.Flush();
    return result;
}

void Convert_To_Grey(TBitmap& picture)
{
    for (int y = 0; y < picture.Height(); ++y)
        for (uint32_t& pixel : std::span(picture.Row(y), size_t(picture.Width()))) {
            // Weights in thousandths, with 500 added to round: pure red 255 gives (299 * 255 +
            // 500) / 1000 = 76, and alpha is kept.
            const uint32_t grey =
                (299 * Channel(pixel, 16) + 587 * Channel(pixel, 8) + 114 * Channel(pixel, 0) + 500) / 1000;
            pixel = (pixel & 0xFF000000u) | grey << 16 | grey << 8 | grey;
        }
}

void Smooth_Picture(TBitmap& picture)
{
    // Reads come from an unchanged copy, so pixels already smoothed never feed their neighbours.
    const TBitmap source = picture;
    const int w = source.Width(), h = source.Height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t sums[4] = {};
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const uint32_t pixel = source.Pixel(std::clamp(x + dx, 0, w - 1), std::clamp(y + dy, 0, h - 1));
                    for (int channel = 0; channel < 4; ++channel)
                        sums[channel] += Channel(pixel, channel * 8);
                }
            uint32_t smoothed = 0;
            for (int channel = 0; channel < 4; ++channel)
                smoothed |= (sums[channel] + 4) / 9 << (channel * 8);
            picture.Row(y)[x] = smoothed;
        }
}
