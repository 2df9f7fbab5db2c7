#include "platform/pictures/Picture_Decoders.h"
#include "platform/pictures/windows/Wic_Decoder.h"

#include <windows.h>

#include <wincodec.h>

namespace {

// A premultiplied pixel drawn over white: each channel gains the white that shows through.
uint32_t Over_White(uint32_t premultiplied)
{
    const uint32_t clear = 255 - (premultiplied >> 24);
    const uint32_t white = clear << 16 | clear << 8 | clear;
    // No channel carries: a premultiplied channel is at most its alpha.
    return 0xFF000000u | ((premultiplied & 0x00FFFFFFu) + white);
}

}  // namespace

std::unique_ptr<TBitmap> Decode_Png(std::span<const uint8_t> bytes, TqPng_Alpha alpha)
{
    const std::optional<TqPicture_Size> size = Png_Header_Size(bytes);
    if (!size || !Picture_Size_Allowed(size->Width, size->Height, bytes.size(), Png_Pixels_Per_Byte))
        return nullptr;
    std::unique_ptr<TBitmap> bitmap = Wic_Decode(bytes, GUID_ContainerFormatPng, *size);
    if (bitmap && alpha == TqPng_Alpha::Over_White) {
        uint32_t* pixel = bitmap->Pixels();
        for (int64_t i = 0, count = int64_t(bitmap->Width()) * bitmap->Height(); i < count; ++i)
            pixel[i] = Over_White(pixel[i]);
    }
    return bitmap;
}
