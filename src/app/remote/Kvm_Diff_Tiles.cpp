#include "app/remote/Kvm_Diff_Tiles.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The flags of the tiles in which any pixel differs. A row of a tile is compared as a whole, which
// flags the same tiles as a pixel walk that skips a tile once it is flagged, only faster.
std::vector<uint8_t> Changed_Tiles(const Tkvm_Bitmap& fresh, const Tkvm_Bitmap& previous)
{
    const int32_t columns = fresh.Columns();
    std::vector<uint8_t> flags(size_t(columns) * size_t(fresh.Rows()), 0);
    for (int32_t y = 0; y < fresh.Height; ++y) {
        uint8_t* row_flags = flags.data() + size_t(y / Tkvm_Bitmap::Tile) * size_t(columns);
        const uint8_t* now = fresh.Row(y);
        const uint8_t* before = previous.Row(y);
        for (int32_t c = 0; c < columns; ++c) {
            const int32_t x = c * Tkvm_Bitmap::Tile;
            if (!row_flags[c] && std::memcmp(now + x, before + x, size_t(std::min(Tkvm_Bitmap::Tile, fresh.Width - x))))
                row_flags[c] = 1;
        }
    }
    return flags;
}

}  // namespace

Tkvm_Diff_Result Diff_Tiles(Tkvm_Bitmap& fresh, Tkvm_Bitmap& previous, TqMemoryStream& body)
{
    const std::vector<uint8_t> flags = Changed_Tiles(fresh, previous);
    const auto count = int32_t(std::count(flags.begin(), flags.end(), 1));
    if (count == 0)
        return qe_No_Change;
    const int32_t columns = fresh.Columns(), rows = fresh.Rows();
    if (count > double(columns * rows) / 1.5)
        return qe_Too_Many_Tiles;
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c) {
            if (flags[size_t(r) * size_t(columns) + size_t(c)]) {
                body.Write_Value<uint16_t>(uint16_t(c));
                body.Write_Value<uint16_t>(uint16_t(r));
                previous.Copy_Tile(fresh, c, r);
            } else {
                fresh.Fill_Tile(c, r, 0);
            }
        }
    const int64_t end = body.GetPosition();
    body.SetPosition(0);
    body.Write_Value<uint16_t>(uint16_t(count));
    body.SetPosition(end);
    return qe_Some_Tiles;
}
