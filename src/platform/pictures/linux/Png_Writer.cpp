#include "platform/pictures/Png_Writer.h"

#include <png.h>

#include <bit>

bool Save_Png(const TBitmap& bitmap, const std::string& path)
{
    if (bitmap.Empty())
        return false;
    // Straight BGRA in memory is 0xAARRGGBB in a little-endian uint32_t.
    static_assert(std::endian::native == std::endian::little);
    const std::vector<uint32_t> pixels = Straight_Alpha_Pixels(bitmap);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(bitmap.Width());
    image.height = png_uint_32(bitmap.Height());
    image.format = PNG_FORMAT_BGRA;
    // libpng removes the file itself when writing fails.
    const bool written = png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), bitmap.Stride(), nullptr);
    png_image_free(&image);
    return written;
}
