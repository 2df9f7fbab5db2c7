#pragma once
// The size that a PNG or JPEG file claims in its header, read without a decoder, so that the claim can
// be weighed against the file's length before any decoder sees the file or allocates for it. Also the
// fewest bytes each format needs for its pixels, the bound that such a weighing uses.

#include <cstdint>
#include <optional>
#include <span>

struct TqPicture_Size {
    int64_t Width = 0;
    int64_t Height = 0;
};

// Deflate expands at most 1032 times, and a PNG pixel takes at least one bit before compression.
constexpr int64_t Png_Pixels_Per_Byte = 1032 * 8;
// Every 8 x 8 block of a JPEG costs at least one bit, even in a progressive picture.
constexpr int64_t Jpeg_Pixels_Per_Byte = 64 * 8;

// The size in the PNG's header chunk; none unless the file starts with the PNG signature and that chunk.
std::optional<TqPicture_Size> Png_Header_Size(std::span<const uint8_t> bytes);
// The size in the JPEG's frame header, found by walking the markers before the first scan; none when
// the file does not start like a JPEG or has no frame header before its first scan.
std::optional<TqPicture_Size> Jpeg_Header_Size(std::span<const uint8_t> bytes);
