/*
 * Keeps a flag for each Tile-sized square of the screen copy that changed since the window last
 * drew it, and turns the flags into rectangles to upload. Mark only sets flags and records the
 * size. Take walks each tile row, merges neighbouring flagged tiles into one rectangle and clears
 * them. Convert_Area maps the palette indexes of such a rectangle to pixels.
 */
#include "tools/agent/Agent_Tiles.h"

#include "app/remote/Tkvm_Palette.h"

#include <algorithm>

bool Agent_Tiles::Mark(const Tkvm_Bitmap& screen, const Tkvm_Frame_Info& frame)
{
    pending_ = true;
    const bool resized = screen.Width != width_ || screen.Height != height_;
    width_ = screen.Width, height_ = screen.Height;
    // The flags are resized but not cleared on a new size; all_dirty_ makes Take redraw everything
    // anyway.
    dirty_.resize(size_t(screen.Columns()) * size_t(screen.Rows()));
    // Tiles equal to -1 marks a full frame, whose changed list alone would not cover the screen.
    if (resized || frame.Tiles == -1)
        all_dirty_ = true;
    for (const auto& [column, row] : frame.Changed)
        dirty_[size_t(row) * size_t(screen.Columns()) + size_t(column)] = 1;
    return resized;
}

void Agent_Tiles::Take(const Tkvm_Bitmap& screen, const std::function<void(const Agent_Area&)>& upload)
{
    const int32_t columns = screen.Columns();
    if (all_dirty_)
        std::fill(dirty_.begin(), dirty_.end(), 1);
    for (int32_t row = 0; row < screen.Rows(); ++row) {
        uint8_t* flags = dirty_.data() + size_t(row) * size_t(columns);
        for (int32_t c = 0; c < columns;) {
            if (!flags[c]) {
                ++c;
                continue;
            }
            int32_t end = c;
            while (end < columns && flags[end])
                flags[end++] = 0;
            // For flagged tiles 2 to 4 in row 1, left is 2*Tile and top is Tile. The width is
            // 3*Tile unless the screen ends first, and the last tile row is cut to the screen's
            // remaining height.
            const int32_t left = c * Tkvm_Bitmap::Tile, top = row * Tkvm_Bitmap::Tile;
            upload({left, top, std::min(screen.Width, end * Tkvm_Bitmap::Tile) - left,
                    std::min(screen.Height - top, Tkvm_Bitmap::Tile)});
            c = end;
        }
    }
    // Clearing pending_ lets Pending stay false until the next Mark or Redraw.
    all_dirty_ = pending_ = false;
}

// The caller must keep the area inside the screen and the output rows inside pixels; nothing is
// clipped here.
void Convert_Area(const Tkvm_Bitmap& screen, const Agent_Area& area, uint32_t* pixels, int32_t stride)
{
    const auto& colours = Tkvm_Palette::Colours();
    for (int32_t y = 0; y < area.Height; ++y) {
        const uint8_t* indexes = screen.Row(area.Top + y) + area.Left;
        std::transform(indexes, indexes + area.Width, pixels + ptrdiff_t(y) * stride,
                       [&](uint8_t i) { return colours[i]; });
    }
}
