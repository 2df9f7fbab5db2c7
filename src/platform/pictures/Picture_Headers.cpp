#include "platform/pictures/Picture_Headers.h"

#include <array>
#include <cstring>

namespace {

uint32_t Big_Endian(std::span<const uint8_t> bytes, size_t at, int size)
{
    uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | bytes[at + size_t(i)];
    return value;
}

// A frame header: SOF0 to SOF15 except DHT (C4), JPG (C8) and DAC (CC), which share the range.
bool Starts_Frame(uint8_t marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers that stand alone, without a length: TEM and the restart markers.
bool Stands_Alone(uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7); }

}  // namespace

std::optional<TqPicture_Size> Png_Header_Size(std::span<const uint8_t> bytes)
{
    // The signature, then the first chunk, which must be IHDR: length 13, type, width, height.
    constexpr std::array<uint8_t, 16> Start = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13,
                                               'I',  'H', 'D', 'R'};
    if (bytes.size() < Start.size() + 8 || std::memcmp(bytes.data(), Start.data(), Start.size()) != 0)
        return std::nullopt;
    return TqPicture_Size{Big_Endian(bytes, 16, 4), Big_Endian(bytes, 20, 4)};
}

std::optional<TqPicture_Size> Jpeg_Header_Size(std::span<const uint8_t> bytes)
{
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return std::nullopt;
    size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (bytes[at] != 0xFF)
            return std::nullopt;
        const uint8_t marker = bytes[at + 1];
        if (marker == 0xFF) {  // a fill byte before the marker
            ++at;
            continue;
        }
        if (Stands_Alone(marker)) {
            at += 2;
            continue;
        }
        // The first scan (DA) or the end (D9) before any frame header: no size to read.
        if (marker == 0xDA || marker == 0xD9)
            return std::nullopt;
        const size_t length = Big_Endian(bytes, at + 2, 2);
        if (length < 2)
            return std::nullopt;
        if (Starts_Frame(marker)) {
            // Length, precision, height, width.
            if (length < 8 || at + 2 + 7 > bytes.size())
                return std::nullopt;
            return TqPicture_Size{Big_Endian(bytes, at + 7, 2), Big_Endian(bytes, at + 5, 2)};
        }
        at += 2 + length;
    }
    return std::nullopt;
}
