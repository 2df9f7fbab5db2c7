#include "app/remote/Tkvm_Frame_Source.h"

#include "net/Little_Endian.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr int32_t Full_Frame = -1;
// The memory stream's compression trailer: the body's size, then its magic number.
constexpr uint32_t Trailer_Magic = 0x89ABCDEF;
constexpr size_t Trailer_Size = 8;

uint8_t* Put16(uint8_t* p, uint16_t value)
{
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
    return p + 2;
}

}  // namespace

Tkvm_Frame_Source::Tkvm_Frame_Source(Tkvm_Desktop& desktop) : desktop_(desktop) {}

Tkvm_Frame_Source::~Tkvm_Frame_Source() = default;

Tkvm_Screen_Image Tkvm_Frame_Source::Capture_Monitor(Tkvm_Monitor& monitor)
{
    const std::vector<Tkvm_Monitor> monitors = desktop_.Monitors();
    if (Monitor_Index >= monitors.size())
        return {};
    monitor = monitors[Monitor_Index];
    if (monitor.Width <= 0 || monitor.Height <= 0 || monitor.Width > Tkvm_Bitmap::Max_Side ||
        monitor.Height > Tkvm_Bitmap::Max_Side)
        return {};
    return desktop_.Capture(monitor);
}

int32_t Tkvm_Frame_Source::Compare(const Tkvm_Screen_Image& image, const Tkvm_Monitor& monitor)
{
    const Tkvm_Bitmap& screen = PrvScrBmp.Indexes();
    if (have_screen_ && (screen.Width != monitor.Width || screen.Height != monitor.Height)) {
        have_screen_ = false;
        if (On_Size_Change)
            On_Size_Change();
    }
    if (have_screen_) {
        switch (PrvScrBmp.Diff_Tiles(image, flags_)) {
        case qe_No_Change:
            return 0;
        case qe_Some_Tiles:
            return int32_t(std::count(flags_.begin(), flags_.end(), 1));
        case qe_Too_Many_Tiles:
            // The agent's screen is the new one already.
            return Full_Frame;
        }
    }
    PrvScrBmp.Take(image, monitor.Width, monitor.Height);
    have_screen_ = true;
    return Full_Frame;
}

std::array<uint8_t, 8> Tkvm_Frame_Source::Cursor(const Tkvm_Monitor& monitor)
{
    int32_t x = 0, y = 0;
    if (!desktop_.Cursor_Position(x, y))
        x = y = -1;
    std::array<uint8_t, 8> cursor{};
    Store_LE32(cursor.data(), uint32_t(x - monitor.Left));
    Store_LE32(cursor.data() + 4, uint32_t(y - monitor.Top));
    return cursor;
}

std::unique_ptr<TqMemoryStream> Tkvm_Frame_Source::Capture_Frame() { return Make_Packet(false); }

std::unique_ptr<TqMemoryStream> Tkvm_Frame_Source::Update_Frame() { return Make_Packet(true); }

std::unique_ptr<TqMemoryStream> Tkvm_Frame_Source::Make_Packet(bool update)
{
    // An update of a screen that surely did not change needs no copy: only the cursor may have moved.
    // The count is read before the copy, so that a drawing during the copy counts as a change.
    const std::optional<uint64_t> changes = desktop_.Change_Count();
    if (update && have_screen_ && changes && changes == copied_changes_ && Cursor(last_monitor_) == last_cursor_)
        return nullptr;
    Tkvm_Monitor monitor;
    const Tkvm_Screen_Image image = Capture_Monitor(monitor);
    std::unique_ptr<TqMemoryStream> packet;
    try {
        if (image.Pixels) {
            int32_t count = Compare(image, monitor);
            copied_changes_ = changes;
            const std::array<uint8_t, 8> cursor = Cursor(monitor);
            if (update && count == 0 && cursor == last_cursor_)
                return nullptr;
            if (update)
                count = Join_Last(count);
            Assemble_Body(count, cursor);
            packet = Compress_Body();
            // A new capture follows a packet that went to the agent.
            if (!update)
                agent_cursor_ = last_cursor_;
            last_count_ = count;
            last_monitor_ = monitor;
            last_flags_ = flags_;
            last_cursor_ = cursor;
        }
    } catch (const std::bad_alloc&) {
        packet.reset();
    }
    if (!packet)
        have_screen_ = false;
    return packet;
}

int32_t Tkvm_Frame_Source::Join_Last(int32_t count)
{
    // The agent's screen is already the new one where the comparison ran, so a full frame of it
    // covers the last packet too.
    if (count == Full_Frame || last_count_ == Full_Frame)
        return Full_Frame;
    if (last_count_ == 0)
        return count;
    size_t joined = 0;
    for (size_t i = 0; i < flags_.size(); ++i)
        joined += flags_[i] = uint8_t(flags_[i] | last_flags_[i]);
    return double(joined) > double(flags_.size()) / 1.5 ? Full_Frame : int32_t(joined);
}

void Tkvm_Frame_Source::Assemble_Body(int32_t count, const std::array<uint8_t, 8>& cursor)
{
    const Tkvm_Bitmap& screen = PrvScrBmp.Indexes();
    const size_t tiles = count > 0 ? size_t(count) * 4 : 0;
    const size_t image = count != 0 ? Kvm_Bitmap_Headers + Kvm_Bitmap_Stride(screen.Width) * size_t(screen.Height) : 0;
    body_.resize(2 + tiles + image + cursor.size());
    uint8_t* p = Put16(body_.data(), uint16_t(int16_t(count)));
    const int32_t columns = screen.Columns();
    for (size_t i = 0; count > 0 && i < flags_.size(); ++i)
        if (flags_[i])
            p = Put16(Put16(p, uint16_t(i % size_t(columns))), uint16_t(i / size_t(columns)));
    if (count != 0)
        p = Write_Image(p, count);
    std::copy(cursor.begin(), cursor.end(), p);
}

// The bitmap file image of the agent's screen, rows bottom-up and padded; in a partial frame only
// the changed tiles, every other one black.
uint8_t* Tkvm_Frame_Source::Write_Image(uint8_t* p, int32_t count)
{
    const Tkvm_Bitmap& screen = PrvScrBmp.Indexes();
    p = std::ranges::copy(Bitmap_File_Headers(screen), p).out;
    const size_t stride = Kvm_Bitmap_Stride(screen.Width);
    uint8_t* const rows = p;
    const auto row_at = [&](int32_t y) { return rows + size_t(screen.Height - 1 - y) * stride; };
    if (count == Full_Frame) {
        for (int32_t y = 0; y < screen.Height; ++y) {
            std::memcpy(row_at(y), screen.Row(y), size_t(screen.Width));
            std::memset(row_at(y) + screen.Width, 0, stride - size_t(screen.Width));
        }
    } else {
        std::memset(rows, 0, stride * size_t(screen.Height));
        const int32_t columns = screen.Columns();
        for (size_t i = 0; i < flags_.size(); ++i) {
            if (!flags_[i])
                continue;
            const int32_t x = int32_t(i % size_t(columns)) * Tkvm_Bitmap::Tile;
            const int32_t top = int32_t(i / size_t(columns)) * Tkvm_Bitmap::Tile;
            const auto width = size_t(std::min(Tkvm_Bitmap::Tile, screen.Width - x));
            for (int32_t y = top; y < std::min(screen.Height, top + Tkvm_Bitmap::Tile); ++y)
                std::memcpy(row_at(y) + x, screen.Row(y) + x, width);
        }
    }
    return rows + stride * size_t(screen.Height);
}

std::unique_ptr<TqMemoryStream> Tkvm_Frame_Source::Compress_Body()
{
    const std::span<const uint8_t> deflated = deflater_.Deflate(body_);
    const size_t produced = deflated.size();
    auto packet = std::make_unique<TqMemoryStream>();
    packet->SetSize(int64_t(4 + produced + Trailer_Size));
    if (produced == 0 || packet->Last_Allocation_Had_Errors)
        return nullptr;
    // The length, the compressed body, and the trailer the receiver's decompression checks.
    uint8_t* bytes = packet->Memory();
    Store_LE32(bytes, uint32_t(produced + Trailer_Size));
    std::memcpy(bytes + 4, deflated.data(), produced);
    Store_LE32(bytes + 4 + produced, uint32_t(body_.size()));
    Store_LE32(bytes + 8 + produced, Trailer_Magic);
    return packet;
}
