#include "app/remote/Tkvm_Screen_Copy.h"

#include "app/remote/Tkvm_Palette.h"

#include <algorithm>
#include <array>
#include <cstring>

void Tkvm_Screen_Copy::Take(const Tkvm_Screen_Image& capture, int32_t width, int32_t height)
{
    if (indexes_.Width != width || indexes_.Height != height) {
        indexes_ = Tkvm_Bitmap(width, height);
        pixels_.assign(size_t(width) * size_t(height), 0);
    }
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* row = capture.Pixels + size_t(y) * size_t(capture.Stride);
        Tkvm_Palette::Convert_Row(row, indexes_.Row(y), width);
        std::memcpy(pixels_.data() + size_t(y) * size_t(width), row, size_t(width) * 4);
    }
}

bool Tkvm_Screen_Copy::Update_Tile(const Tkvm_Screen_Image& capture, int32_t column, int32_t row)
{
    const int32_t width = indexes_.Width, x = column * Tkvm_Bitmap::Tile;
    const auto count = size_t(std::min(Tkvm_Bitmap::Tile, width - x));
    bool changed = false;
    std::array<uint8_t, Tkvm_Bitmap::Tile> converted{};
    for (int32_t y = row * Tkvm_Bitmap::Tile; y < std::min(indexes_.Height, (row + 1) * Tkvm_Bitmap::Tile); ++y) {
        const uint32_t* now = capture.Pixels + size_t(y) * size_t(capture.Stride) + x;
        uint8_t* agent = indexes_.Row(y) + x;
        Tkvm_Palette::Convert_Row(now, converted.data(), int32_t(count));
        changed = changed || std::memcmp(converted.data(), agent, count) != 0;
        std::memcpy(agent, converted.data(), count);
        std::memcpy(pixels_.data() + size_t(y) * size_t(width) + size_t(x), now, count * 4);
    }
    return changed;
}

Tkvm_Diff_Result Tkvm_Screen_Copy::Diff_Tiles(const Tkvm_Screen_Image& capture, std::vector<uint8_t>& flags)
{
    const int32_t width = indexes_.Width, columns = indexes_.Columns(), rows = indexes_.Rows();
    flags.assign(size_t(columns) * size_t(rows), 0);
    int32_t count = 0;
    for (int32_t r = 0; r < rows; ++r) {
        uint8_t* row_flags = flags.data() + size_t(r) * size_t(columns);
        // First the tiles whose pixels changed: a row of a tile is compared as a whole, and a tile
        // is not read any further once it is known to have changed.
        for (int32_t y = r * Tkvm_Bitmap::Tile; y < std::min(indexes_.Height, (r + 1) * Tkvm_Bitmap::Tile); ++y) {
            const uint32_t* now = capture.Pixels + size_t(y) * size_t(capture.Stride);
            const uint32_t* before = pixels_.data() + size_t(y) * size_t(width);
            // Most rows of a screen did not change at all: one comparison tells.
            if (std::memcmp(now, before, size_t(width) * 4) == 0)
                continue;
            for (int32_t c = 0, x = 0; c < columns; ++c, x += Tkvm_Bitmap::Tile)
                if (!row_flags[c] &&
                    std::memcmp(now + x, before + x, size_t(std::min(Tkvm_Bitmap::Tile, width - x)) * 4) != 0)
                    row_flags[c] = 1;
        }
        for (int32_t c = 0; c < columns; ++c)
            if (row_flags[c]) {
                row_flags[c] = Update_Tile(capture, c, r) ? 1 : 0;
                count += row_flags[c];
            }
    }
    if (count == 0)
        return qe_No_Change;
    return count > double(columns * rows) / 1.5 ? qe_Too_Many_Tiles : qe_Some_Tiles;
}
