#pragma once
// Decoders of picture files held in memory. Each gives a new bitmap, or nullptr when the bytes are not a
// well-formed picture of its kind. Sizes are checked before anything is allocated: a picture must have
// sides of at most 65535 pixels, fit TBitmap's limits, and claim no more pixels than its bytes can hold,
// so a short file cannot make a decoder allocate a large image.

#include "platform/TBitmap.h"

#include <cstdint>
#include <memory>
#include <span>

// What transparent pixels of a PNG become: kept (premultiplied), or drawn over white (opaque).
enum class TqPng_Alpha { Keep, Over_White };

std::unique_ptr<TBitmap> Decode_Png(std::span<const uint8_t> bytes, TqPng_Alpha alpha);
// Opaque; grey and CMYK pictures are converted to colour.
std::unique_ptr<TBitmap> Decode_Jpeg(std::span<const uint8_t> bytes);
// Windows bitmaps with the core, info, V4 and V5 headers; 1, 4, 8, 16, 24 and 32 bits per pixel,
// uncompressed or with bit-field masks, bottom-up or top-down. Opaque.
std::unique_ptr<TBitmap> Decode_Bmp(std::span<const uint8_t> bytes);

// True when a width x height picture is allowed and could be held by file_bytes bytes of a format
// that needs at least one byte for every pixels_per_byte pixels.
bool Picture_Size_Allowed(int64_t width, int64_t height, size_t file_bytes, int64_t pixels_per_byte);
