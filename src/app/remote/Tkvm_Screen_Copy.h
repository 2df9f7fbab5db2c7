#pragma once
// The screen as the agent last received it (palette indexes), beside the 32-bit pixels it was
// converted from, and the change scan of a new capture against it by 32 x 32 tiles. The scan reads
// the capture's pixels against the kept ones, so that only the tiles whose pixels changed are
// converted to the palette again; such a tile counts as changed when its indexes differ from the
// agent's. The buffers are kept from frame to frame, so that screens of megabytes are not allocated
// and cleared anew for each.

#include "app/remote/Tkvm_Bitmap.h"
#include "app/remote/Tkvm_Desktop.h"

#include <cstdint>
#include <vector>

enum Tkvm_Diff_Result : uint8_t { qe_No_Change = 0, qe_Some_Tiles = 1, qe_Too_Many_Tiles = 2 };

class Tkvm_Screen_Copy {
public:
    // The agent's screen.
    const Tkvm_Bitmap& Indexes() const { return indexes_; }

    // Converts the whole capture of width x height: the agent's screen is then that capture.
    // Throws std::bad_alloc when the buffers cannot grow to it.
    void Take(const Tkvm_Screen_Image& capture, int32_t width, int32_t height);
    // A capture of the same size: flags (row by row, column by column) the tiles whose indexes
    // changed and brings every changed tile into the agent's screen, which is then the new screen
    // whatever the result. More than two thirds of the tiles changed: a full frame is cheaper.
    Tkvm_Diff_Result Diff_Tiles(const Tkvm_Screen_Image& capture, std::vector<uint8_t>& flags);

private:
    // Converts and keeps the flagged tiles of a row of tiles, whose pixels changed, and leaves
    // flagged only those whose indexes changed; returns how many those are.
    int32_t Update_Band(const Tkvm_Screen_Image& capture, int32_t band, uint8_t* flags);

    Tkvm_Bitmap indexes_;
    std::vector<uint32_t> pixels_;
    std::vector<uint8_t> converted_, changed_;  // one screen row of indexes; one flag per column
};
