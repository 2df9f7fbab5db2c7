#include "app/remote/Tkvm_Screen_Copy.h"

#include "app/remote/Tkvm_Palette.h"

#include <algorithm>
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

int32_t Tkvm_Screen_Copy::Update_Band(const Tkvm_Screen_Image& capture, int32_t band, uint8_t* flags)
{
    const int32_t width = indexes_.Width, columns = indexes_.Columns();
    converted_.resize(size_t(width));
    changed_.assign(size_t(columns), 0);
    // Row by row, in the order the pixels lie in memory, each run of neighbouring flagged tiles in
    // one conversion: a tile's 32 rows lie a whole screen row apart, and short runs waste the
    // converter's wide steps.
    for (int32_t y = band * Tkvm_Bitmap::Tile; y < std::min(indexes_.Height, (band + 1) * Tkvm_Bitmap::Tile); ++y) {
        const uint32_t* now = capture.Pixels + size_t(y) * size_t(capture.Stride);
        uint8_t* agent = indexes_.Row(y);
        for (int32_t first = 0; first < columns;) {
            if (!flags[first]) {
                ++first;
                continue;
            }
            int32_t end = first;
            while (end < columns && flags[end])
                ++end;
            const int32_t x = first * Tkvm_Bitmap::Tile, count = std::min(end * Tkvm_Bitmap::Tile, width) - x;
            Tkvm_Palette::Convert_Row(now + x, converted_.data(), count);
            for (int32_t c = first; c < end; ++c) {
                const int32_t offset = (c - first) * Tkvm_Bitmap::Tile;
                const auto length = size_t(std::min(Tkvm_Bitmap::Tile, count - offset));
                if (!changed_[size_t(c)] && std::memcmp(converted_.data() + offset, agent + x + offset, length) != 0)
                    changed_[size_t(c)] = 1;
            }
            std::memcpy(agent + x, converted_.data(), size_t(count));
            std::memcpy(pixels_.data() + size_t(y) * size_t(width) + size_t(x), now + x, size_t(count) * 4);
            first = end;
        }
    }
    int32_t changed = 0;
    for (int32_t c = 0; c < columns; ++c) {
        flags[c] = flags[c] && changed_[size_t(c)] ? 1 : 0;
        changed += flags[c];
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
        count += Update_Band(capture, r, row_flags);
    }
    if (count == 0)
        return qe_No_Change;
    return count > double(columns * rows) / 1.5 ? qe_Too_Many_Tiles : qe_Some_Tiles;
}
