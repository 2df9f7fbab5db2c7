#include "app/remote/Tkvm_Palette.h"

#include <cstdlib>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

Tkvm_Palette::Key_Table Make_Table()
{
    const auto& colours = Tkvm_Palette::Colours();
    Tkvm_Palette::Key_Table table{};
    for (uint32_t key = 0; key < Tkvm_Palette::Keys; ++key) {
        // The centre of the colours that share the key.
        const int r = int(key >> 11 << 3 | 4), g = int((key >> 5 & 63) << 2 | 2), b = int((key & 31) << 3 | 4);
        table[key] = Nearest(colours, r, g, b);
    }
    return table;
}

#if defined(__x86_64__)
// Eight pixels at a time: their keys made together, and their entries read from the table in one
// gather of four-byte words whose low bytes are kept. Gives the pixels it converted, a multiple of 8.
__attribute__((target("avx2"))) int32_t Convert_Eights(const uint8_t* table, const uint32_t* pixels, uint8_t* indexes,
                                                       int32_t count)
{
    const __m256i red = _mm256_set1_epi32(0xF800), green = _mm256_set1_epi32(0x07E0), blue = _mm256_set1_epi32(0x1F);
    // The low byte of each word to the front of its half, then both halves' four bytes together.
    const __m256i low_bytes = _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 4, 8,
                                               12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i halves = _mm256_setr_epi32(0, 4, 1, 1, 1, 1, 1, 1);
    int32_t x = 0;
    for (; x + 8 <= count; x += 8) {
        const __m256i pixel = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + x));
        const __m256i key = _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(pixel, 8), red),
                                                            _mm256_and_si256(_mm256_srli_epi32(pixel, 5), green)),
                                            _mm256_and_si256(_mm256_srli_epi32(pixel, 3), blue));
        const __m256i words = _mm256_i32gather_epi32(reinterpret_cast<const int*>(table), key, 1);
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(words, low_bytes), halves);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(indexes + x), _mm256_castsi256_si128(bytes));
    }
    return x;
}
#endif

}  // namespace

const std::array<uint32_t, 256>& Tkvm_Palette::Colours()
{
    static const std::array<uint32_t, 256> colours = Make_Colours();
    return colours;
}

const Tkvm_Palette::Key_Table& Tkvm_Palette::Table()
{
    static const Key_Table table = Make_Table();
    return table;
}

void Tkvm_Palette::Convert_Row(const uint32_t* pixels, uint8_t* indexes, int32_t count)
{
    const auto& table = Table();
    int32_t x = 0;
#if defined(__x86_64__)
    static const bool gather = __builtin_cpu_supports("avx2");
    if (gather)
        x = Convert_Eights(table.data(), pixels, indexes, count);
#endif
    // Four entries go out in one store: a store per pixel costs more than the table reads.
    for (; x + 4 <= count; x += 4) {
        const uint8_t four[4] = {table[Key_Of(pixels[x])], table[Key_Of(pixels[x + 1])], table[Key_Of(pixels[x + 2])],
                                 table[Key_Of(pixels[x + 3])]};
        std::memcpy(indexes + x, four, 4);
    }
    for (; x < count; ++x)
        indexes[x] = table[Key_Of(pixels[x])];
}
