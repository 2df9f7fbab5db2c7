#pragma once
// The frames of one monitor as the agent receives them. Each capture is compared with the screen the
// agent already has: the first frame, and any frame in which more than two thirds of the tiles
// changed, carries the whole image; the others carry the changed tiles with every other tile black,
// or no image at all. A packet is the 32-bit length of the compressed body followed by that body.

#include "app/remote/Tkvm_Desktop.h"
#include "app/remote/Tkvm_Screen_Copy.h"
#include "net/TqMemoryStream.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct isal_zstream;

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
    // Forgets the agent's screen, so that the next frame is a full one.
    void Forget_Screen() { have_screen_ = false; }
    const Tkvm_Bitmap* Previous_Screen() const { return have_screen_ ? &PrvScrBmp.Indexes() : nullptr; }

private:
    Tkvm_Screen_Image Capture_Monitor(Tkvm_Monitor& monitor);
    // Brings the agent's screen up to the capture; the body's tile count: -1 for a full frame.
    int32_t Compare(const Tkvm_Screen_Image& image, const Tkvm_Monitor& monitor);
    std::array<uint8_t, 8> Cursor(const Tkvm_Monitor& monitor);
    // The body: the tile count and any tiles, the image when there is one, then the cursor.
    void Assemble_Body(int32_t count, const std::array<uint8_t, 8>& cursor);
    uint8_t* Write_Image(uint8_t* p, int32_t count);
    size_t Deflate_Body();
    // The body compressed into a packet (the 32-bit length of the compressed body, then the body).
    std::unique_ptr<TqMemoryStream> Compress_Body();

    Tkvm_Desktop& desktop_;
    Tkvm_Screen_Copy PrvScrBmp;
    bool have_screen_ = false;
    // Kept from frame to frame: the changed tiles' flags, the body, the compressor's state, its
    // working memory and its output.
    std::vector<uint8_t> flags_;
    std::vector<uint8_t> body_;
    std::unique_ptr<isal_zstream> stream_;
    std::vector<uint8_t> level_buffer_;
    std::vector<uint8_t> deflated_;
};
