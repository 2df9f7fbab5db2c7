#pragma once
// The fixed 256-colour palette of the frames: a 6 x 7 x 6 colour cube (green, to which the eye is
// most sensitive, gets the seventh level) and four greys between the cube's black and white. A table
// indexed by the colour's top 5-6-5 bits gives each screen pixel's palette entry in one read; where
// the processor has AVX2, eight pixels' entries are read in one gather.

#include <array>
#include <cstdint>

class Tkvm_Palette {
public:
    static constexpr uint32_t Keys = 65536;
    // The entry of each key, and three bytes more, so that a four-byte read at the last key stays
    // inside the table.
    using Key_Table = std::array<uint8_t, Keys + 3>;

    // The palette entries as 0x00RRGGBB.
    static const std::array<uint32_t, 256>& Colours();
    // The entry nearest to a 0x00RRGGBB pixel.
    static uint8_t Index_Of(uint32_t pixel) { return Table()[Key_Of(pixel)]; }
    // Converts a row of 32-bit pixels.
    static void Convert_Row(const uint32_t* pixels, uint8_t* indexes, int32_t count);

private:
    static uint32_t Key_Of(uint32_t pixel)
    {
        return (pixel >> 8 & 0xF800) | (pixel >> 5 & 0x07E0) | (pixel >> 3 & 0x001F);
    }
    static const Key_Table& Table();
};
