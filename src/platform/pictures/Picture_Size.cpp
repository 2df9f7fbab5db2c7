#include "platform/pictures/Picture_Decoders.h"

// Refuses sides outside 1..Max_Side, pixel counts above Max_Pixels, and more pixels than
// file_bytes times pixels_per_byte allows (integer division).
bool Picture_Size_Allowed(int64_t width, int64_t height, size_t file_bytes, int64_t pixels_per_byte)
{
    if (width < 1 || height < 1 || width > TBitmap::Max_Side || height > TBitmap::Max_Side)
        return false;
    const int64_t pixels = width * height;
    return pixels <= TBitmap::Max_Pixels && pixels / pixels_per_byte <= int64_t(file_bytes);
}
