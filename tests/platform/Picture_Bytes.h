#pragma once
// Small picture files as bytes, made once (the PNGs with zlib, the JPEGs with libjpeg) and kept here, so
// that every platform's decoders are tested on the same files; and the edits that make a header claim
// another size.

#include <cstdint>
#include <vector>

using Picture_Bytes = std::vector<uint8_t>;

// 2 x 2 RGBA: opaque red, transparent green / half-transparent blue (alpha 128), opaque white.
const Picture_Bytes& Rgba_Png();
// 2 x 1 with a palette: transparent blue (by its tRNS entry), opaque red.
const Picture_Bytes& Palette_Png();
// 16 x 8 colour JPEG (quality 90): the left half red, the right half blue.
const Picture_Bytes& Halves_Jpeg();
// 8 x 8 grey JPEG of level 128.
const Picture_Bytes& Grey_Jpeg();

// The PNG with its header chunk claiming width x height, its checksum made right so that only the
// claim is false.
Picture_Bytes With_Png_Size(Picture_Bytes png, uint32_t width, uint32_t height);
// The JPEG with its frame header claiming width x height.
Picture_Bytes With_Jpeg_Size(Picture_Bytes jpeg, uint16_t width, uint16_t height);
