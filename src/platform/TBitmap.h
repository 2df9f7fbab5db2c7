#pragma once
// A 32-bit picture in memory: the bitmap that the icon library hands out and the drawing surface draws
// on and from. Pixels are premultiplied ARGB in native byte order, one uint32_t each, rows packed
// (stride = Width * 4), which is the layout cairo's ARGB32 image surfaces wrap without copying.
// A bitmap of 0 x 0 holds no pixels; sizes are bounded so that no claim can allocate without limit.

#include <cstdint>
#include <vector>

class TBitmap {
public:
    // Largest side a bitmap accepts (the 16-bit sizes that pictures carry).
    static constexpr int Max_Side = 65535;
    // Largest pixel count a bitmap accepts (256 MiB of pixels).
    static constexpr int64_t Max_Pixels = int64_t(1) << 26;

    TBitmap() = default;
    TBitmap(int width, int height, uint32_t fill = 0) { SetSize(width, height, fill); }

    // Resizes to width x height filled with fill; false (and 0 x 0) when a side is negative or the size
    // is beyond the limits above.
    bool SetSize(int width, int height, uint32_t fill = 0);

    int Width() const { return Width_; }
    int Height() const { return Height_; }
    bool Empty() const { return Width_ == 0 || Height_ == 0; }
    int Stride() const { return Width_ * 4; }

    uint32_t* Pixels() { return Pixels_.data(); }
    const uint32_t* Pixels() const { return Pixels_.data(); }
    uint32_t* Row(int y) { return Pixels_.data() + int64_t(y) * Width_; }
    const uint32_t* Row(int y) const { return Pixels_.data() + int64_t(y) * Width_; }

    // The pixel at (x, y); 0 outside the bitmap.
    uint32_t Pixel(int x, int y) const;
    // Writes the pixel at (x, y); nothing outside the bitmap.
    void Set_Pixel(int x, int y, uint32_t argb);

    // Keeps only the part (x, y, width, height), clipped to the bitmap.
    void Crop(int x, int y, int width, int height);

    bool operator==(const TBitmap& other) const = default;

    // Premultiplied ARGB of an opaque 0x00BBGGRR colour.
    static uint32_t Opaque(uint32_t bgr);

private:
    int Width_ = 0;
    int Height_ = 0;
    std::vector<uint32_t> Pixels_;
};

// Where a picture can be drawn: the drawing surface implements it, so that the icon library, which
// lives below the user interface, can draw on any canvas.
class TqPicture_Target {
public:
    virtual ~TqPicture_Target() = default;
    // Draws bitmap with its top-left corner at (x, y), blending by its alpha.
    virtual void Draw_Bitmap(int x, int y, const TBitmap& bitmap) = 0;
};
