#include "app/remote/Tkvm_Palette.h"

#include <cstdlib>

namespace {

constexpr int Red_Levels = 6;
constexpr int Green_Levels = 7;
constexpr int Blue_Levels = 6;
constexpr int Cube_Size = Red_Levels * Green_Levels * Blue_Levels;  // 252
constexpr std::array<int, 4> Greys{40, 96, 160, 216};

int Level_Value(int level, int levels) { return level * 255 / (levels - 1); }
int Nearest_Level(int value, int levels) { return (value * (levels - 1) + 127) / 255; }

std::array<uint32_t, 256> Make_Colours()
{
    std::array<uint32_t, 256> colours{};
    for (int r = 0; r < Red_Levels; ++r)
        for (int g = 0; g < Green_Levels; ++g)
            for (int b = 0; b < Blue_Levels; ++b)
                colours[size_t((r * Green_Levels + g) * Blue_Levels + b)] =
                    uint32_t(Level_Value(r, Red_Levels) << 16 | Level_Value(g, Green_Levels) << 8 |
                             Level_Value(b, Blue_Levels));
    for (size_t i = 0; i < Greys.size(); ++i)
        colours[Cube_Size + i] = uint32_t(Greys[i] * 0x010101);
    return colours;
}

int Distance(uint32_t a, int r, int g, int b)
{
    return std::abs(int(a >> 16 & 255) - r) + std::abs(int(a >> 8 & 255) - g) + std::abs(int(a & 255) - b);
}

// The nearest cube colour, or a grey when that is nearer.
uint8_t Nearest(const std::array<uint32_t, 256>& colours, int r, int g, int b)
{
    int best = (Nearest_Level(r, Red_Levels) * Green_Levels + Nearest_Level(g, Green_Levels)) * Blue_Levels +
               Nearest_Level(b, Blue_Levels);
    for (int i = Cube_Size; i < 256; ++i)
        if (Distance(colours[size_t(i)], r, g, b) < Distance(colours[size_t(best)], r, g, b))
            best = i;
    return uint8_t(best);
}

std::array<uint8_t, 65536> Make_Table()
{
    const auto& colours = Tkvm_Palette::Colours();
    std::array<uint8_t, 65536> table{};
    for (uint32_t key = 0; key < table.size(); ++key) {
        // The centre of the colours that share the key.
        const int r = int(key >> 11 << 3 | 4), g = int((key >> 5 & 63) << 2 | 2), b = int((key & 31) << 3 | 4);
        table[key] = Nearest(colours, r, g, b);
    }
    return table;
}

}  // namespace

const std::array<uint32_t, 256>& Tkvm_Palette::Colours()
{
    static const std::array<uint32_t, 256> colours = Make_Colours();
    return colours;
}

const std::array<uint8_t, 65536>& Tkvm_Palette::Table()
{
    static const std::array<uint8_t, 65536> table = Make_Table();
    return table;
}

void Tkvm_Palette::Convert_Row(const uint32_t* pixels, uint8_t* indexes, int32_t count)
{
    const auto& table = Table();
    for (int32_t x = 0; x < count; ++x)
        indexes[x] = table[Key_Of(pixels[x])];
}
