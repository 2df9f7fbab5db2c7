/*
 * Turns premultiplied 0xAARRGGBB pixels into straight alpha by dividing each colour channel by
 * alpha, with rounding, in a copy of the bitmap's pixels.
 */
#include "platform/pictures/Png_Writer.h"

#include <algorithm>

namespace {

uint32_t Straight(uint32_t premultiplied)
{
    const uint32_t alpha = premultiplied >> 24;
    // A fully clear pixel becomes 0, since its colour cannot be recovered.
    if (alpha == 0)
        return 0;
    uint32_t pixel = alpha << 24;
    for (int shift : {16, 8, 0}) {
        const uint32_t channel = (premultiplied >> shift) & 0xFF;
        // Rounds half up and clamps a channel larger than its alpha: channel 64 at alpha 128 gives
        // (16320 + 64) / 128 = 128.
        pixel |= std::min<uint32_t>(255, (channel * 255 + alpha / 2) / alpha) << shift;
    }
    return pixel;
}

}  // namespace

std::vector<uint32_t> Straight_Alpha_Pixels(const TBitmap& bitmap)
{
    const uint32_t* pixels = bitmap.Pixels();
    std::vector<uint32_t> straight(pixels, pixels + int64_t(bitmap.Width()) * bitmap.Height());
    std::transform(straight.begin(), straight.end(), straight.begin(), Straight);
    return straight;
}
