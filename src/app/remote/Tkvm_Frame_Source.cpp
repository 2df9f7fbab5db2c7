#include "app/remote/Tkvm_Frame_Source.h"

#include "net/Little_Endian.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr int32_t Full_Frame = -1;
// The fastest level: a frame must go out within a few milliseconds, and the receiver inflates any
// level alike.
constexpr int Frame_Level = 1;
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

std::unique_ptr<TqMemoryStream> Tkvm_Frame_Source::Capture_Frame()
{
    Tkvm_Monitor monitor;
    const Tkvm_Screen_Image image = Capture_Monitor(monitor);
    std::unique_ptr<TqMemoryStream> packet;
    try {
        if (image.Pixels) {
            const int32_t count = Compare(image, monitor);
            Assemble_Body(count, Cursor(monitor));
            packet = Compress_Body(count < 0);
        }
    } catch (const std::bad_alloc&) {
        packet.reset();
    }
    if (!packet)
        have_screen_ = false;
    return packet;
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
            const int32_t x = int32_t(i % size_t(columns)) * Tkvm_Bitmap::Tile, top = int32_t(i / size_t(columns)) * Tkvm_Bitmap::Tile;
            const auto width = size_t(std::min(Tkvm_Bitmap::Tile, screen.Width - x));
            for (int32_t y = top; y < std::min(screen.Height, top + Tkvm_Bitmap::Tile); ++y)
                std::memcpy(row_at(y) + x, screen.Row(y) + x, width);
        }
    }
    return rows + stride * size_t(screen.Height);
}

// A full frame, a busy screen, goes through libdeflate, which at its fastest level takes about half
// the time of zlib's fastest for it, into fewer bytes. A partial frame is mostly black tiles, which
// zlib's fastest level runs through in about two thirds of libdeflate's time. Both give ordinary
// zlib streams.
std::unique_ptr<TqMemoryStream> Tkvm_Frame_Source::Compress_Body(bool full)
{
    if (full && !compressor_)
        compressor_.reset(libdeflate_alloc_compressor(Frame_Level));
    if (full && !compressor_)
        return nullptr;
    deflated_.resize(full ? libdeflate_zlib_compress_bound(compressor_.get(), body_.size())
                          : compressBound(uLong(body_.size())));
    size_t produced = 0;
    if (full) {
        produced = libdeflate_zlib_compress(compressor_.get(), body_.data(), body_.size(), deflated_.data(),
                                            deflated_.size());
    } else {
        auto size = uLongf(deflated_.size());
        if (compress2(deflated_.data(), &size, body_.data(), uLong(body_.size()), Frame_Level) == Z_OK)
            produced = size;
    }
    auto packet = std::make_unique<TqMemoryStream>();
    packet->SetSize(int64_t(4 + produced + Trailer_Size));
    if (produced == 0 || packet->Last_Allocation_Had_Errors)
        return nullptr;
    // The length, the compressed body, and the trailer the receiver's decompression checks.
    uint8_t* bytes = packet->Memory();
    Store_LE32(bytes, uint32_t(produced + Trailer_Size));
    std::memcpy(bytes + 4, deflated_.data(), produced);
    Store_LE32(bytes + 4 + produced, uint32_t(body_.size()));
    Store_LE32(bytes + 8 + produced, Trailer_Magic);
    return packet;
}

void Tkvm_Frame_Source::Free_Compressor::operator()(libdeflate_compressor* compressor) const
{
    libdeflate_free_compressor(compressor);
}
