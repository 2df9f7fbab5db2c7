#include "app/remote/Tkvm_Frame_Source.h"

#include "app/remote/Kvm_Diff_Tiles.h"
#include "app/remote/Tkvm_Palette.h"
#include "net/Little_Endian.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr int16_t Full_Frame = -1;
// The fastest level: a frame must go out within a few milliseconds, and the receiver inflates any
// level alike.
constexpr int Frame_Level = 1;
// The memory stream's compression trailer: the body's size, then its magic number.
constexpr uint32_t Trailer_Magic = 0x89ABCDEF;
constexpr size_t Trailer_Size = 8;

}  // namespace

Tkvm_Frame_Source::Tkvm_Frame_Source(Tkvm_Desktop& desktop) : desktop_(desktop) {}

std::unique_ptr<Tkvm_Bitmap> Tkvm_Frame_Source::Capture_Monitor(Tkvm_Monitor& monitor)
{
    const std::vector<Tkvm_Monitor> monitors = desktop_.Monitors();
    if (Monitor_Index >= monitors.size())
        return nullptr;
    monitor = monitors[Monitor_Index];
    if (monitor.Width <= 0 || monitor.Height <= 0 || monitor.Width > Tkvm_Bitmap::Max_Side ||
        monitor.Height > Tkvm_Bitmap::Max_Side)
        return nullptr;
    const Tkvm_Screen_Image image = desktop_.Capture(monitor);
    if (!image.Pixels)
        return nullptr;
    std::unique_ptr<Tkvm_Bitmap> bitmap = std::move(spare_);
    if (!bitmap || bitmap->Width != monitor.Width || bitmap->Height != monitor.Height)
        bitmap = std::make_unique<Tkvm_Bitmap>(monitor.Width, monitor.Height);
    for (int32_t y = 0; y < monitor.Height; ++y)
        Tkvm_Palette::Convert_Row(image.Pixels + size_t(y) * size_t(image.Stride), bitmap->Row(y), monitor.Width);
    return bitmap;
}

// Writes the body's head (the frame's kind and any tiles) and gives the image that follows it, if
// any. A full frame's image becomes the agent's screen; fresh keeps any image left over.
const Tkvm_Bitmap* Tkvm_Frame_Source::Write_Head(TqMemoryStream& head, std::unique_ptr<Tkvm_Bitmap>& fresh)
{
    if (PrvScrBmp && (PrvScrBmp->Width != fresh->Width || PrvScrBmp->Height != fresh->Height)) {
        PrvScrBmp.reset();
        if (On_Size_Change)
            On_Size_Change();
    }
    if (PrvScrBmp) {
        head.Write_Value<int16_t>(0);
        switch (Diff_Tiles(*fresh, *PrvScrBmp, head)) {
        case qe_No_Change:
            return nullptr;
        case qe_Some_Tiles:
            return fresh.get();
        case qe_Too_Many_Tiles:
            head.SetSize(0);
            break;
        }
    }
    head.Write_Value<int16_t>(Full_Frame);
    // The agent's old screen is the next capture's buffer.
    std::swap(PrvScrBmp, fresh);
    return PrvScrBmp.get();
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
    std::unique_ptr<Tkvm_Bitmap> fresh = Capture_Monitor(monitor);
    std::unique_ptr<TqMemoryStream> packet;
    if (fresh) {
        TqMemoryStream head;
        const Tkvm_Bitmap* image = Write_Head(head, fresh);
        if (!head.Last_Allocation_Had_Errors && Assemble_Body(head, image, Cursor(monitor)))
            packet = Compress_Body(image && image == PrvScrBmp.get());
        spare_ = std::move(fresh);
    }
    if (!packet)
        PrvScrBmp.reset();
    return packet;
}

bool Tkvm_Frame_Source::Assemble_Body(TqMemoryStream& head, const Tkvm_Bitmap* image,
                                      const std::array<uint8_t, 8>& cursor)
{
    const size_t stride = image ? Kvm_Bitmap_Stride(image->Width) : 0;
    const size_t image_size = image ? Kvm_Bitmap_Headers + stride * size_t(image->Height) : 0;
    try {
        body_.resize(size_t(head.GetSize()) + image_size + cursor.size());
    } catch (...) {
        return false;
    }
    uint8_t* p = std::copy_n(head.Memory(), size_t(head.GetSize()), body_.data());
    if (image) {
        p = std::ranges::copy(Bitmap_File_Headers(*image), p).out;
        for (int32_t y = image->Height - 1; y >= 0; --y) {
            std::memcpy(p, image->Row(y), size_t(image->Width));
            std::memset(p + image->Width, 0, stride - size_t(image->Width));
            p += stride;
        }
    }
    std::copy(cursor.begin(), cursor.end(), p);
    return true;
}

// A full frame, a busy screen, goes through libdeflate, which at its fastest level takes about half
// the time of zlib's fastest for it, into fewer bytes. A partial frame is mostly black tiles, which
// zlib's fastest level runs through quicker. Both give ordinary zlib streams.
std::unique_ptr<TqMemoryStream> Tkvm_Frame_Source::Compress_Body(bool full)
{
    if (full && !compressor_)
        compressor_.reset(libdeflate_alloc_compressor(Frame_Level));
    if (full && !compressor_)
        return nullptr;
    try {
        deflated_.resize(full ? libdeflate_zlib_compress_bound(compressor_.get(), body_.size())
                              : compressBound(uLong(body_.size())));
    } catch (...) {
        return nullptr;
    }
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
