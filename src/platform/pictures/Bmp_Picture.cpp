/*
 * Decodes Windows BMP bytes in three stages. Read_Layout parses the file and DIB headers into a
 * TqBmp_Layout (size, depth, row order, palette or channel masks), Decode_Bmp then checks the size
 * and that every row lies within the data, and Pixel_At turns each pixel into opaque 0xFFRRGGBB.
 * Header fields are all read through TqBytes, which answers 0 out of range, so a truncated header
 * gives values that later checks refuse instead of reads past the end.
 */
#include "platform/pictures/Picture_Decoders.h"

#include <array>
#include <bit>

namespace {

constexpr size_t File_Header_Size = 14;
constexpr uint32_t Core_Header_Size = 12;
constexpr uint32_t Info_Header_Size = 40;
constexpr uint32_t Compression_None = 0;
constexpr uint32_t Compression_Bit_Fields = 3;
// A bitmap pixel takes at least one bit of the file.
constexpr int64_t Bmp_Pixels_Per_Byte = 8;

// Little-endian reads that answer 0 past the end; callers check sizes before trusting a value.
struct TqBytes {
    std::span<const uint8_t> Data;

    // The subtraction comes only after offset <= size is known, so offset + length is never
    // computed and cannot overflow.
    bool Has(size_t offset, size_t length) const { return offset <= Data.size() && length <= Data.size() - offset; }
    uint32_t U16(size_t offset) const { return Has(offset, 2) ? Data[offset] | (Data[offset + 1] << 8) : 0; }
    // Bytes 01 02 03 04 read as 0x04030201.
    uint32_t U32(size_t offset) const { return Has(offset, 4) ? U16(offset) | (U16(offset + 2) << 16) : 0; }
};

// One colour channel of a bit-field pixel: its mask, where it starts and how many bits it has.
struct TqChannel {
    uint32_t Mask = 0;
    int Shift = 0;
    int Bits = 0;

    // A mask of 0x03E0 gives Shift 5 and Bits 5.
    explicit TqChannel(uint32_t mask = 0)
        : Mask(mask), Shift(mask ? std::countr_zero(mask) : 0), Bits(mask ? std::popcount(mask) : 0)
    {
    }
    uint32_t Value(uint32_t pixel) const
    {
        if (Bits == 0)
            return 0;
        const uint64_t raw = (pixel & Mask) >> Shift;
        // Scales an n-bit field to 0..255: a 5-bit 31 gives 255, and 16 gives 16 * 255 / 31 = 131.
        return uint32_t(raw * 255 / ((uint64_t(1) << Bits) - 1));
    }
};

struct TqBmp_Layout {
    int64_t Width = 0;
    int64_t Height = 0;  // positive; Top_Down tells the row order
    bool Top_Down = false;
    uint32_t Bits = 0;
    uint32_t Pixels_Offset = 0;
    // Used only for 16- and 32-bit pixels; palette depths look colours up in Palette.
    std::array<TqChannel, 3> Channels;  // red, green, blue
    std::array<uint32_t, 256> Palette{};
    uint32_t Colours = 0;
};

bool Read_Masks(const TqBytes& bytes, size_t at, TqBmp_Layout& layout)
{
    if (!bytes.Has(at, 12))
        return false;
    for (int c = 0; c < 3; ++c)
        layout.Channels[c] = TqChannel(bytes.U32(at + 4 * c));
    return true;
}

void Default_Masks(TqBmp_Layout& layout)
{
    if (layout.Bits == 16)
        layout.Channels = {TqChannel(0x7C00), TqChannel(0x03E0), TqChannel(0x001F)};
    else
        layout.Channels = {TqChannel(0xFF0000), TqChannel(0x00FF00), TqChannel(0x0000FF)};
}

bool Read_Palette(const TqBytes& bytes, size_t at, size_t entry_size, uint32_t used, TqBmp_Layout& layout)
{
    // Indexes beyond the used colours read opaque black, never past the palette.
    layout.Palette.fill(0xFF000000u);
    // With 8 bits, most is 256, the palette's full length; a used count above it is refused, so
    // Palette cannot be overrun.
    const uint32_t most = 1u << layout.Bits;
    layout.Colours = used == 0 ? most : used;
    if (layout.Colours > most || !bytes.Has(at, size_t(layout.Colours) * entry_size))
        return false;
    for (uint32_t i = 0; i < layout.Colours; ++i) {
        // Entries are stored blue, green, red; a fourth byte in 4-byte entries is ignored and
        // alpha is forced opaque.
        const size_t entry = at + i * entry_size;
        layout.Palette[i] = 0xFF000000u | (uint32_t(bytes.Data[entry + 2]) << 16) |
                            (uint32_t(bytes.Data[entry + 1]) << 8) | bytes.Data[entry];
    }
    return true;
}

bool Read_Core_Header(const TqBytes& bytes, TqBmp_Layout& layout)
{
    // The core header holds unsigned 16-bit sides, so these pictures are never top-down.
    layout.Width = bytes.U16(18);
    layout.Height = bytes.U16(20);
    layout.Bits = bytes.U16(24);
    if (bytes.U16(22) != 1)
        return false;
    if (layout.Bits <= 8)
        return Read_Palette(bytes, File_Header_Size + Core_Header_Size, 3, 0, layout);
    Default_Masks(layout);
    // Above 8 bits, a core header is accepted only at 24 bits.
    return layout.Bits == 24;
}

bool Read_Info_Header(const TqBytes& bytes, uint32_t header_size, TqBmp_Layout& layout)
{
    if (!bytes.Has(File_Header_Size, header_size) || bytes.U16(26) != 1)
        return false;
    // A negative width is kept here and refused later by Picture_Size_Allowed.
    layout.Width = int32_t(bytes.U32(18));
    const int64_t height = int32_t(bytes.U32(22));
    layout.Top_Down = height < 0;
    // Height is held in int64, so negating the most negative int32 cannot overflow.
    layout.Height = height < 0 ? -height : height;
    layout.Bits = bytes.U16(28);
    const uint32_t compression = bytes.U32(30);
    const size_t after_header = File_Header_Size + header_size;
    if (layout.Bits <= 8)
        return compression == Compression_None && Read_Palette(bytes, after_header, 4, bytes.U32(46), layout);
    if (compression == Compression_Bit_Fields && (layout.Bits == 16 || layout.Bits == 32))
        return Read_Masks(bytes, header_size == Info_Header_Size ? after_header : File_Header_Size + Info_Header_Size,
                          layout);
    // With no bit fields, 16 bits means 5-5-5 and 24 or 32 bits means 8-8-8; bit fields at 24 bits
    // also end here and are refused because compression is not none.
    Default_Masks(layout);
    return compression == Compression_None;
}

bool Read_Layout(const TqBytes& bytes, TqBmp_Layout& layout)
{
    // Eighteen bytes cover the file header and the DIB header's size field.
    if (!bytes.Has(0, File_Header_Size + 4) || bytes.Data[0] != 'B' || bytes.Data[1] != 'M')
        return false;
    layout.Pixels_Offset = bytes.U32(10);
    const uint32_t header_size = bytes.U32(14);
    bool read = false;
    if (header_size == Core_Header_Size)
        read = bytes.Has(File_Header_Size, Core_Header_Size) && Read_Core_Header(bytes, layout);
    else if (header_size == 40 || header_size == 52 || header_size == 56 || header_size == 108 || header_size == 124)
        read = Read_Info_Header(bytes, header_size, layout);
    // Depths that the header readers let through, such as 0 or 2, are refused here.
    const bool known_depth = layout.Bits == 1 || layout.Bits == 4 || layout.Bits == 8 || layout.Bits == 16 ||
                             layout.Bits == 24 || layout.Bits == 32;
    return read && known_depth;
}

uint32_t Pixel_At(const uint8_t* row, int64_t x, const TqBmp_Layout& layout)
{
    switch (layout.Bits) {
    // The high bit is the leftmost pixel: x = 10 reads byte 1, shifted right by 5.
    case 1: return layout.Palette[(row[x / 8] >> (7 - x % 8)) & 1];
    // The high nibble holds the even pixel.
    case 4: return layout.Palette[(row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F];
    case 8: return layout.Palette[row[x]];
    case 24: return 0xFF000000u | (uint32_t(row[x * 3 + 2]) << 16) | (uint32_t(row[x * 3 + 1]) << 8) | row[x * 3];
    default: break;
    }
    // A 32-bit pixel's top byte takes part only through its masks; the result is always opaque.
    const uint32_t value = layout.Bits == 16 ? row[x * 2] | (row[x * 2 + 1] << 8)
                                             : row[x * 4] | (row[x * 4 + 1] << 8) | (row[x * 4 + 2] << 16) |
                                                   (uint32_t(row[x * 4 + 3]) << 24);
    return 0xFF000000u | (layout.Channels[0].Value(value) << 16) | (layout.Channels[1].Value(value) << 8) |
           layout.Channels[2].Value(value);
}

}  // namespace

std::unique_ptr<TBitmap> Decode_Bmp(std::span<const uint8_t> data)
{
    const TqBytes bytes{data};
    TqBmp_Layout layout;
    if (!Read_Layout(bytes, layout) ||
        !Picture_Size_Allowed(layout.Width, layout.Height, data.size(), Bmp_Pixels_Per_Byte))
        return nullptr;
    // Rows are padded to 4 bytes: width 3 at 24 bits gives (72 + 31) / 32 * 4 = 12 bytes.
    const size_t stride = size_t((layout.Width * layout.Bits + 31) / 32 * 4);
    // Every row must be in the file: a header that claims more than the file holds is refused here,
    // before the bitmap is made.
    if (!bytes.Has(layout.Pixels_Offset, stride * size_t(layout.Height)))
        return nullptr;
    auto bitmap = std::make_unique<TBitmap>();
    if (!bitmap->SetSize(int(layout.Width), int(layout.Height)))
        return nullptr;
    for (int64_t y = 0; y < layout.Height; ++y) {
        const uint8_t* row = data.data() + layout.Pixels_Offset + stride * size_t(y);
        // Bottom-up files store the last row first, so file row 0 fills bitmap row Height - 1.
        uint32_t* out = bitmap->Row(int(layout.Top_Down ? y : layout.Height - 1 - y));
        for (int64_t x = 0; x < layout.Width; ++x)
            out[x] = Pixel_At(row, x, layout);
    }
    return bitmap;
}
