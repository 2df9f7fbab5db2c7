#pragma once
// The frames of one monitor as the agent receives them. Each capture is compared with the screen the
// agent already has: the first frame, and any frame in which more than two thirds of the tiles
// changed, carries the whole image; the others carry the changed tiles with every other tile black,
// or no image at all. A packet is the 32-bit length of the compressed body followed by that body.

#include "app/remote/Tkvm_Deflater.h"
#include "app/remote/Tkvm_Desktop.h"
#include "app/remote/Tkvm_Screen_Copy.h"
#include "net/TqMemoryStream.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Tkvm_Frame_Source {
public:
    explicit Tkvm_Frame_Source(Tkvm_Desktop& desktop);
    ~Tkvm_Frame_Source();
    Tkvm_Frame_Source(const Tkvm_Frame_Source&) = delete;
    Tkvm_Frame_Source& operator=(const Tkvm_Frame_Source&) = delete;

    uint8_t Monitor_Index = 0;
    // Called when the screen changed size (the wallpaper came back with a new mode, for one).
    std::function<void()> On_Size_Change;

    // The next packet positioned at its start, or null on any error (a monitor beyond the last
    // one, for one); after an error the next frame is a full one.
    std::unique_ptr<TqMemoryStream> Capture_Frame();
    // The last packet, not yet sent, brought up to the screen as it is now: its tiles and those
    // changed since, against the screen the agent still has. Null when neither the screen nor the
    // cursor changed since (the last packet stands), and on error.
    std::unique_ptr<TqMemoryStream> Update_Frame();
    // The tile count of the last packet: -1 a full frame, 0 nothing changed.
    int32_t Last_Tiles() const { return last_count_; }
    // The last packet shows nothing the agent does not have: no tile, and the cursor where it was.
    bool Last_Is_Empty() const { return last_count_ == 0 && last_cursor_ == agent_cursor_; }
    // The desktop reported a change since the agent's screen was last brought up to the screen
    // (true when it cannot tell).
    bool Changed_Since_Copy()
    {
        const std::optional<uint64_t> changes = desktop_.Change_Count();
        return !changes || changes != copied_changes_;
    }
    // Forgets the agent's screen, so that the next frame is a full one.
    void Forget_Screen() { have_screen_ = false; }
    const Tkvm_Bitmap* Previous_Screen() const { return have_screen_ ? &PrvScrBmp.Indexes() : nullptr; }

private:
    std::unique_ptr<TqMemoryStream> Make_Packet(bool update);
    // The tile count of an update: the last packet's tiles joined to those the new capture changed.
    int32_t Join_Last(int32_t count);
    Tkvm_Screen_Image Capture_Monitor(Tkvm_Monitor& monitor);
    // Brings the agent's screen up to the capture; the body's tile count: -1 for a full frame.
    int32_t Compare(const Tkvm_Screen_Image& image, const Tkvm_Monitor& monitor);
    std::array<uint8_t, 8> Cursor(const Tkvm_Monitor& monitor);
    // The body: the tile count and any tiles, the image when there is one, then the cursor.
    void Assemble_Body(int32_t count, const std::array<uint8_t, 8>& cursor);
    uint8_t* Write_Image(uint8_t* p, int32_t count);
    // The body compressed into a packet (the 32-bit length of the compressed body, then the body).
    std::unique_ptr<TqMemoryStream> Compress_Body();

    Tkvm_Desktop& desktop_;
    Tkvm_Screen_Copy PrvScrBmp;
    bool have_screen_ = false;
    // The desktop's change count when the agent's screen was last brought up to the screen: a count
    // of each frame source's own, since several sessions may show one desktop.
    std::optional<uint64_t> copied_changes_;
    // Kept from frame to frame: the changed tiles' flags, the body and the compressor.
    std::vector<uint8_t> flags_;
    // The last packet's tile count, tiles and cursor, for an update of it.
    int32_t last_count_ = 0;
    std::vector<uint8_t> last_flags_;
    std::array<uint8_t, 8> last_cursor_{};
    std::array<uint8_t, 8> agent_cursor_{};
    Tkvm_Monitor last_monitor_;
    std::vector<uint8_t> body_;
    Tkvm_Deflater deflater_;
};
