#pragma once
// A screen image of 8 bits per pixel (palette indexes), rows top-down without padding, and its
// Windows bitmap file image: file header, info header, the 256-entry palette and the rows bottom-up,
// each padded to four bytes.

#include "net/TqStream.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

struct Tkvm_Bitmap {
    static constexpr int32_t Tile = 32;
    // Larger images are refused when read from the network.
    static constexpr int32_t Max_Side = 16384;

    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Pixels;

    Tkvm_Bitmap() = default;
    Tkvm_Bitmap(int32_t width, int32_t height)
        : Width(width), Height(height), Pixels(size_t(width) * size_t(height))
    {
    }
    uint8_t* Row(int32_t y) { return Pixels.data() + size_t(y) * size_t(Width); }
    const uint8_t* Row(int32_t y) const { return Pixels.data() + size_t(y) * size_t(Width); }
    int32_t Columns() const { return (Width + Tile - 1) / Tile; }
    int32_t Rows() const { return (Height + Tile - 1) / Tile; }
    // Copies tile (column, row), clipped at the edges, from source of the same size.
    void Copy_Tile(const Tkvm_Bitmap& source, int32_t column, int32_t row);
};

inline constexpr uint32_t Kvm_Bitmap_Headers = 14 + 40 + 256 * 4;

// Bytes of each row in the bitmap file image: the width padded to four.
inline uint32_t Kvm_Bitmap_Stride(int32_t width) { return (uint32_t(width) + 3) & ~3u; }
// The file header, the info header and the palette of bitmap's file image; the rows follow them,
// bottom-up, each Kvm_Bitmap_Stride bytes.
std::array<uint8_t, Kvm_Bitmap_Headers> Bitmap_File_Headers(const Tkvm_Bitmap& bitmap);
// Writes the bitmap file image of bitmap at the stream's position.
bool Write_Bitmap_File(TqStream& stream, const Tkvm_Bitmap& bitmap);
// Reads a bitmap file image of 8 bits per pixel from the start of bytes, giving the bytes it took;
// nothing when it is damaged, of another depth or larger than Max_Side.
std::optional<Tkvm_Bitmap> Read_Bitmap_File(std::string_view bytes, size_t& used);
