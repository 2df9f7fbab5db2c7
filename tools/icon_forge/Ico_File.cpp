/*
 * Builds an icon file in memory: a 6-byte header, one 16-byte directory entry per image, and then
 * each PNG stored whole in the same order.
 */
#include "Ico_File.h"

#include <cstdint>

namespace {

// Little-endian: low byte first.
void Put16(std::string& out, unsigned value)
{
    out += char(value & 0xFF);
    out += char((value >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

}  // namespace

std::string Ico_File_Bytes(const std::vector<TqIco_Image>& images)
{
    constexpr uint32_t Header_Size = 6, Entry_Size = 16;
    std::string out;
    Put16(out, 0);  // reserved
    Put16(out, 1);  // an icon, not a cursor
    Put16(out, unsigned(images.size()));
    // The first image starts after the header and every entry; for five images, 6 + 5 × 16 = 86.
    uint32_t offset = Header_Size + Entry_Size * uint32_t(images.size());
    for (const TqIco_Image& image : images) {
        // A side of 256 is written as 0.
        out += char(image.Side & 0xFF);
        out += char(image.Side & 0xFF);
        out += '\0';  // no palette
        out += '\0';
        Put16(out, 1);   // planes
        Put16(out, 32);  // bits per pixel
        Put32(out, uint32_t(image.Png.size()));
        Put32(out, offset);
        // Each later image starts where the previous PNG ended.
        offset += uint32_t(image.Png.size());
    }
    for (const TqIco_Image& image : images)
        out.append(image.Png.begin(), image.Png.end());
    return out;
}
