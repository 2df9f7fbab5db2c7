/*
 * Keeps a bitmap's sides and pixel vector in step. SetSize and Crop rewrite Width_, Height_ and
 * Pixels_ together, and the single-pixel accessors check their coordinates against those sides.
 */
#include "platform/TBitmap.h"

#include <algorithm>

bool TBitmap::SetSize(int width, int height, uint32_t fill)
{
    // The sides are checked first, and the product is formed in 64 bits so it cannot overflow:
    // 65535 x 65535 passes the side test but exceeds Max_Pixels.
    if (width < 0 || height < 0 || width > Max_Side || height > Max_Side ||
        int64_t(width) * height > Max_Pixels) {
        Width_ = Height_ = 0;
        Pixels_.clear();
        return false;
    }
    Width_ = width;
    Height_ = height;
    Pixels_.assign(size_t(width) * size_t(height), fill);
    return true;
}

uint32_t TBitmap::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= Width_ || y >= Height_)
        return 0;
    return Row(y)[x];
}

void TBitmap::Set_Pixel(int x, int y, uint32_t argb)
{
    if (x < 0 || y < 0 || x >= Width_ || y >= Height_)
        return;
    Row(y)[x] = argb;
}

void TBitmap::Crop(int x, int y, int width, int height)
{
    // Example: Crop(-2, 3, 5, 20) on a 10 x 10 bitmap gives left 0, top 3, right 3, bottom 10,
    // which leaves 3 x 7. Because right is clamped to at least left, a negative width keeps
    // nothing.
    const int left = std::clamp(x, 0, Width_);
    const int top = std::clamp(y, 0, Height_);
    const int right = std::clamp(x + std::max(width, 0), left, Width_);
    const int bottom = std::clamp(y + std::max(height, 0), top, Height_);
    std::vector<uint32_t> kept;
    kept.reserve(size_t(right - left) * size_t(bottom - top));
    for (int row = top; row < bottom; ++row)
        kept.insert(kept.end(), Row(row) + left, Row(row) + right);
    // A zero side sets both sides to 0, so a crop that keeps nothing leaves a 0 x 0 bitmap.
    const bool empty = right == left || bottom == top;
    Width_ = empty ? 0 : right - left;
    Height_ = empty ? 0 : bottom - top;
    Pixels_ = std::move(kept);
}

uint32_t TBitmap::Opaque(uint32_t bgr)
{
    // Example: red 0x000000FF becomes 0xFFFF0000. With alpha FF, premultiplying leaves the
    // channels unchanged.
    const uint32_t red = bgr & 0xFF, green = (bgr >> 8) & 0xFF, blue = (bgr >> 16) & 0xFF;
    return 0xFF000000u | (red << 16) | (green << 8) | blue;
}
