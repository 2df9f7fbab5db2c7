#pragma once
// The tiles of the agent's copy of the screen that the window has yet to draw. Frames only mark the
// tiles they changed; the window, on its own schedule, takes the runs of marked tiles in each tile
// row and brings their pixels in.

#include "app/remote/Tkvm_Bitmap.h"
#include "app/remote/Tkvm_Frame_Reader.h"

#include <cstdint>
#include <functional>
#include <vector>

// A rectangle of the screen in pixels.
struct Agent_Area {
    int32_t Left = 0, Top = 0, Width = 0, Height = 0;
};

class Agent_Tiles {
public:
    // Marks the frame's changed tiles (all of them after a full frame or a new size); true when the
    // screen's size changed since the last frame.
    bool Mark(const Tkvm_Bitmap& screen, const Tkvm_Frame_Info& frame);
    // The size of the screen last marked.
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    // The window needs drawing anew (shown again, resized) though no tile changed.
    void Redraw() { pending_ = true; }
    // A frame or a redraw came since the last Take, and the screen is still the size marked.
    bool Pending(const Tkvm_Bitmap& screen) const
    {
        return pending_ && screen.Width == width_ && screen.Height == height_ && width_ > 0;
    }
    // Hands each run of marked tiles in a tile row to upload, in pixels clipped to the screen, and
    // clears the marks.
    void Take(const Tkvm_Bitmap& screen, const std::function<void(const Agent_Area&)>& upload);

private:
    int32_t width_ = 0, height_ = 0;
    // One flag a tile, row by row; all_dirty_ after a full frame.
    std::vector<uint8_t> dirty_;
    bool all_dirty_ = false;
    bool pending_ = false;
};

// The area's screen pixels as 0x00RRGGBB through the frames' palette, rows stride pixels apart.
void Convert_Area(const Tkvm_Bitmap& screen, const Agent_Area& area, uint32_t* pixels, int32_t stride);
