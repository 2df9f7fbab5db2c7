/*
 * Converts between Tkvm_Bitmap's top-down, unpadded rows of palette indexes and the Windows bitmap
 * file layout. Bitmap_File_Headers builds the 1078 bytes before the rows: a 14-byte file header, a
 * 40-byte info header and 256 four-byte palette entries. Write_Bitmap_File streams those bytes and
 * then the rows from last to first, each padded to the stride. Read_Bitmap_File checks the
 * headers, copies the rows back into top-down order and reports how many bytes it consumed.
 */
#include "app/remote/Tkvm_Bitmap.h"

#include "app/remote/Tkvm_Palette.h"
#include "app/remote/Kvm_Bytes.h"
#include "net/Little_Endian.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t File_Header = 14;
constexpr uint32_t Info_Header = 40;

void Put16(uint8_t*& p, uint16_t value)
{
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
    p += 2;
}

void Put32(uint8_t*& p, uint32_t value)
{
    Store_LE32(p, value);
    p += 4;
}

}  // namespace

void Tkvm_Bitmap::Copy_Tile(const Tkvm_Bitmap& source, int32_t column, int32_t row)
{
    // Tiles are clipped at the edges. With Width 100 and column 3, x is 96 and the width is
    // min(32, 4) = 4; rows are clipped at Height the same way.
    const int32_t x = column * Tile, width = std::min(Tile, Width - x);
    for (int32_t y = row * Tile; y < std::min(Height, (row + 1) * Tile); ++y)
        std::memcpy(Row(y) + x, source.Row(y) + x, size_t(width));
}

std::array<uint8_t, Kvm_Bitmap_Headers> Bitmap_File_Headers(const Tkvm_Bitmap& bitmap)
{
    // For example, width 30 pads to a stride of 32, so height 10 gives 320 image bytes.
    const uint32_t image = Kvm_Bitmap_Stride(bitmap.Width) * uint32_t(bitmap.Height);
    std::array<uint8_t, Kvm_Bitmap_Headers> headers{};
    uint8_t* p = headers.data();
    *p++ = 'B';
    *p++ = 'M';
    Put32(p, Kvm_Bitmap_Headers + image);
    Put32(p, 0);
    // The pixel offset equals the header size because the rows follow the palette directly.
    Put32(p, Kvm_Bitmap_Headers);
    Put32(p, Info_Header);
    Put32(p, uint32_t(bitmap.Width));
    Put32(p, uint32_t(bitmap.Height));  // positive: rows bottom-up
    Put16(p, 1);
    Put16(p, 8);
    Put32(p, 0);  // no compression
    Put32(p, image);
    Put32(p, 0);
    Put32(p, 0);
    Put32(p, 256);
    Put32(p, 0);
    for (const uint32_t colour : Tkvm_Palette::Colours())
        Put32(p, colour);  // blue, green, red, zero
    return headers;
}

bool Write_Bitmap_File(TqStream& stream, const Tkvm_Bitmap& bitmap)
{
    const uint32_t stride = Kvm_Bitmap_Stride(bitmap.Width);
    const std::array<uint8_t, Kvm_Bitmap_Headers> headers = Bitmap_File_Headers(bitmap);
    if (stream.Write(headers.data(), Kvm_Bitmap_Headers) != Kvm_Bitmap_Headers)
        return false;
    // Only the first Width bytes are overwritten on each row, so the padding stays zero for every
    // row.
    std::vector<uint8_t> padded(stride, 0);
    for (int32_t y = bitmap.Height - 1; y >= 0; --y) {
        std::memcpy(padded.data(), bitmap.Row(y), size_t(bitmap.Width));
        if (stream.Write(padded.data(), stride) != stride)
            return false;
    }
    return true;
}

std::optional<Tkvm_Bitmap> Read_Bitmap_File(std::string_view bytes, size_t& used)
{
    if (bytes.size() < Kvm_Bitmap_Headers || bytes[0] != 'B' || bytes[1] != 'M')
        return std::nullopt;
    const int32_t width = int32_t(Kvm_Get32(bytes, 18));
    const int32_t height = int32_t(Kvm_Get32(bytes, 22));
    const uint32_t offset = Kvm_Get32(bytes, 10);
    // The offset must lie between the header end and the data end, so the subtraction below cannot
    // wrap.
    if (Kvm_Get32(bytes, File_Header) != Info_Header || Kvm_Get16(bytes, 28) != 8 || Kvm_Get32(bytes, 30) != 0 ||
        width <= 0 || height <= 0 || width > Tkvm_Bitmap::Max_Side || height > Tkvm_Bitmap::Max_Side ||
        offset < Kvm_Bitmap_Headers || offset > bytes.size())
        return std::nullopt;
    const uint64_t stride = Kvm_Bitmap_Stride(width);
    // The product is computed in 64 bits so that it cannot overflow before it is compared with the
    // bytes available.
    if (bytes.size() - offset < stride * uint64_t(height))
        return std::nullopt;
    Tkvm_Bitmap bitmap(width, height);
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(bitmap.Row(height - 1 - y), bytes.data() + offset + stride * uint64_t(y), size_t(width));
    // The count includes any gap between the headers and the pixel offset.
    used = offset + size_t(stride * uint64_t(height));
    return bitmap;
}
