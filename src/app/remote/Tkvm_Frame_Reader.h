#pragma once
// The agent's side of the frame packets: a packet (the 32-bit length and the compressed body)
// applied to the screen the agent holds. Everything in it comes from the network and is checked
// before use: the lengths, the tile list against the screen's grid, the image's size and depth.

#include "app/remote/Tkvm_Bitmap.h"

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

struct Tkvm_Frame_Info {
    // -1 full frame, 0 nothing changed, otherwise the changed tiles.
    int32_t Tiles = 0;
    int32_t Cursor_X = 0;
    int32_t Cursor_Y = 0;
    // The tiles (column, row) of a partial frame.
    std::vector<std::pair<int32_t, int32_t>> Changed;
};

class Tkvm_Frame_Reader {
public:
    // The largest body accepted: eight monitors' worth of a large screen.
    static constexpr int64_t Max_Body = 96 * 1024 * 1024;

    // Applies the packet to Screen; false, with Screen unchanged, when the packet is damaged or a
    // partial frame does not fit the screen held.
    bool Apply(std::string_view packet, Tkvm_Frame_Info& info);
    // Applies a body that is already decompressed.
    bool Apply_Body(std::string_view body, Tkvm_Frame_Info& info);

    Tkvm_Bitmap Screen;
};
