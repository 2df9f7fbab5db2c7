#include "app/remote/Tkvm_Frame_Source.h"

#include "app/remote/Kvm_Diff_Tiles.h"
#include "app/remote/Tkvm_Palette.h"
#include "net/Little_Endian.h"

#include <zlib.h>

namespace {

constexpr int16_t Full_Frame = -1;
// Level 1: a full frame of a busy 1920 x 1080 screen deflates in about half the time of level 4
// for about a quarter more bytes, and the receiver inflates any level alike.
constexpr int Frame_Level = 1;
// The memory stream's compression trailer: the body's size, then its magic number.
constexpr uint32_t Trailer_Magic = 0x89ABCDEF;
constexpr int64_t Trailer_Size = 8;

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
        packet = Kvm_Frame_Packet(head, image, Cursor(monitor));
        spare_ = std::move(fresh);
    }
    if (!packet)
        PrvScrBmp.reset();
    return packet;
}

namespace {

// Deflates pieces one after another into a packet, behind the packet's length.
class Packet_Deflater {
public:
    explicit Packet_Deflater(int64_t body_size) : body_size_(body_size)
    {
        if (deflateInit(&zs_, Frame_Level) != Z_OK)
            return;
        started_ = true;
        const auto bound = int64_t(deflateBound(&zs_, uLong(body_size)));
        packet_ = std::make_unique<TqMemoryStream>();
        packet_->SetSize(4 + bound + Trailer_Size);
        if (packet_->Last_Allocation_Had_Errors)
            return;
        zs_.next_out = packet_->Memory() + 4;
        zs_.avail_out = uInt(bound);
        ok_ = true;
    }
    ~Packet_Deflater()
    {
        if (started_)
            deflateEnd(&zs_);
    }
    Packet_Deflater(const Packet_Deflater&) = delete;
    Packet_Deflater& operator=(const Packet_Deflater&) = delete;

    void Add(const uint8_t* bytes, size_t size)
    {
        // Deflate reports a call without input as an error.
        if (size == 0)
            return;
        zs_.next_in = const_cast<Bytef*>(bytes);
        zs_.avail_in = uInt(size);
        ok_ = ok_ && deflate(&zs_, Z_NO_FLUSH) == Z_OK && zs_.avail_in == 0;
    }

    // The packet, with the trailer the receiver's decompression checks; null after any error.
    std::unique_ptr<TqMemoryStream> Finish()
    {
        if (!ok_ || deflate(&zs_, Z_FINISH) != Z_STREAM_END || int64_t(zs_.total_in) != body_size_)
            return nullptr;
        const auto produced = int64_t(zs_.total_out);
        uint8_t* bytes = packet_->Memory();
        Store_LE32(bytes, uint32_t(produced + Trailer_Size));
        Store_LE32(bytes + 4 + produced, uint32_t(body_size_));
        Store_LE32(bytes + 8 + produced, Trailer_Magic);
        packet_->SetSize(4 + produced + Trailer_Size);
        packet_->SetPosition(0);
        return std::move(packet_);
    }

private:
    z_stream zs_{};
    int64_t body_size_;
    bool started_ = false;
    bool ok_ = false;
    std::unique_ptr<TqMemoryStream> packet_;
};

}  // namespace

std::unique_ptr<TqMemoryStream> Kvm_Frame_Packet(TqMemoryStream& head, const Tkvm_Bitmap* image,
                                                 const std::array<uint8_t, 8>& cursor)
{
    if (head.Last_Allocation_Had_Errors)
        return nullptr;
    const uint32_t stride = image ? Kvm_Bitmap_Stride(image->Width) : 0;
    const int64_t image_size = image ? int64_t(Kvm_Bitmap_Headers) + int64_t(stride) * image->Height : 0;
    Packet_Deflater deflater(head.GetSize() + image_size + int64_t(cursor.size()));
    deflater.Add(head.Memory(), size_t(head.GetSize()));
    if (image) {
        const std::array<uint8_t, Kvm_Bitmap_Headers> headers = Bitmap_File_Headers(*image);
        deflater.Add(headers.data(), headers.size());
        const uint8_t padding[4] = {};
        for (int32_t y = image->Height - 1; y >= 0; --y) {
            deflater.Add(image->Row(y), size_t(image->Width));
            deflater.Add(padding, stride - uint32_t(image->Width));
        }
    }
    deflater.Add(cursor.data(), cursor.size());
    return deflater.Finish();
}
