/*
 * Decodes PNG bytes with libpng's simplified API. The header is read first, so the claimed size is
 * checked before the bitmap is allocated; libpng then writes straight BGRA into the bitmap's own
 * pixels. A final pass converts every pixel to premultiplied or white-backed opaque ARGB.
 */
#include "platform/pictures/Picture_Decoders.h"
#include "platform/pictures/Picture_Headers.h"

#include <png.h>

#include <bit>

namespace {

// Straight BGRA (as libpng writes it) to premultiplied ARGB, or to opaque ARGB over white.
uint32_t Convert(uint32_t straight, TqPng_Alpha alpha)
{
    const uint32_t a = straight >> 24;
    uint32_t channels[3] = {(straight >> 16) & 0xFF, (straight >> 8) & 0xFF, straight & 0xFF};
    for (uint32_t& c : channels)
        c = alpha == TqPng_Alpha::Keep ? (c * a + 127) / 255 : (c * a + 255 * (255 - a) + 127) / 255;
    // Over white, every pixel becomes opaque whatever its alpha was.
    const uint32_t kept_alpha = alpha == TqPng_Alpha::Keep ? a : 0xFF;
    return (kept_alpha << 24) | (channels[0] << 16) | (channels[1] << 8) | channels[2];
}

}  // namespace

std::unique_ptr<TBitmap> Decode_Png(std::span<const uint8_t> bytes, TqPng_Alpha alpha)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return nullptr;
    if (!Picture_Size_Allowed(image.width, image.height, bytes.size(), Png_Pixels_Per_Byte)) {
        // Once begin_read has succeeded, libpng holds state that each early return must free.
        png_image_free(&image);
        return nullptr;
    }
    // BGRA in memory is 0xAARRGGBB in a little-endian uint32_t, the bitmap's own layout.
    static_assert(std::endian::native == std::endian::little);
    image.format = PNG_FORMAT_BGRA;
    auto bitmap = std::make_unique<TBitmap>();
    if (!bitmap->SetSize(int(image.width), int(image.height)) ||
        !png_image_finish_read(&image, nullptr, bitmap->Pixels(), bitmap->Stride(), nullptr)) {
        png_image_free(&image);
        return nullptr;
    }
    uint32_t* pixel = bitmap->Pixels();
    for (int64_t i = 0, count = int64_t(bitmap->Width()) * bitmap->Height(); i < count; ++i)
        pixel[i] = Convert(pixel[i], alpha);
    return bitmap;
}
