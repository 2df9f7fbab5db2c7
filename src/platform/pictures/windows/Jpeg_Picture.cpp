#include "platform/pictures/Picture_Decoders.h"
#include "platform/pictures/windows/Wic_Decoder.h"

#include <windows.h>

#include <wincodec.h>

std::unique_ptr<TBitmap> Decode_Jpeg(std::span<const uint8_t> bytes)
{
    const std::optional<TqPicture_Size> size = Jpeg_Header_Size(bytes);
    if (!size || !Picture_Size_Allowed(size->Width, size->Height, bytes.size(), Jpeg_Pixels_Per_Byte))
        return nullptr;
    // WIC gives every JPEG, grey and CMYK ones too, as opaque colour.
    return Wic_Decode(bytes, GUID_ContainerFormatJpeg, *size);
}
