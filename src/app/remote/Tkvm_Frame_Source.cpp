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
    auto bitmap = std::make_unique<Tkvm_Bitmap>(monitor.Width, monitor.Height);
    for (int32_t y = 0; y < monitor.Height; ++y)
        Tkvm_Palette::Convert_Row(image.Pixels + size_t(y) * size_t(image.Stride), bitmap->Row(y), monitor.Width);
    return bitmap;
}

bool Tkvm_Frame_Source::Write_Body(TqMemoryStream& body, std::unique_ptr<Tkvm_Bitmap> fresh)
{
    if (PrvScrBmp && (PrvScrBmp->Width != fresh->Width || PrvScrBmp->Height != fresh->Height)) {
        PrvScrBmp.reset();
        if (On_Size_Change)
            On_Size_Change();
    }
    if (PrvScrBmp) {
        body.Write_Value<int16_t>(0);
        switch (Diff_Tiles(*fresh, *PrvScrBmp, body)) {
        case qe_No_Change:
            return true;
        case qe_Some_Tiles:
            return Write_Bitmap_File(body, *fresh);
        case qe_Too_Many_Tiles:
            body.SetSize(0);
            break;
        }
    }
    body.Write_Value<int16_t>(Full_Frame);
    const bool written = Write_Bitmap_File(body, *fresh);
    PrvScrBmp = std::move(fresh);
    return written;
}

void Tkvm_Frame_Source::Write_Cursor(TqMemoryStream& body, const Tkvm_Monitor& monitor)
{
    int32_t x = 0, y = 0;
    if (!desktop_.Cursor_Position(x, y))
        x = y = -1;
    body.Write_Value<int32_t>(x - monitor.Left);
    body.Write_Value<int32_t>(y - monitor.Top);
}

std::unique_ptr<TqMemoryStream> Tkvm_Frame_Source::Capture_Frame()
{
    Tkvm_Monitor monitor;
    std::unique_ptr<Tkvm_Bitmap> fresh = Capture_Monitor(monitor);
    TqMemoryStream body;
    std::unique_ptr<TqMemoryStream> packet;
    if (fresh && Write_Body(body, std::move(fresh))) {
        Write_Cursor(body, monitor);
        packet = Kvm_Frame_Packet(body);
    }
    if (!packet)
        PrvScrBmp.reset();
    return packet;
}

std::unique_ptr<TqMemoryStream> Kvm_Frame_Packet(TqMemoryStream& body)
{
    // Deflated straight into the packet, behind its length, with the trailer the receiver's
    // decompression checks.
    z_stream zs{};
    if (body.Last_Allocation_Had_Errors || deflateInit(&zs, Frame_Level) != Z_OK)
        return nullptr;
    const auto bound = int64_t(deflateBound(&zs, uLong(body.GetSize())));
    auto packet = std::make_unique<TqMemoryStream>();
    packet->SetSize(4 + bound + Trailer_Size);
    int result = Z_STREAM_ERROR;
    if (!packet->Last_Allocation_Had_Errors) {
        zs.next_in = body.Memory();
        zs.avail_in = uInt(body.GetSize());
        zs.next_out = packet->Memory() + 4;
        zs.avail_out = uInt(bound);
        result = deflate(&zs, Z_FINISH);
    }
    const int64_t produced = int64_t(zs.total_out);
    deflateEnd(&zs);
    if (result != Z_STREAM_END)
        return nullptr;
    uint8_t* bytes = packet->Memory();
    Store_LE32(bytes, uint32_t(produced + Trailer_Size));
    Store_LE32(bytes + 4 + produced, uint32_t(body.GetSize()));
    Store_LE32(bytes + 8 + produced, Trailer_Magic);
    packet->SetSize(4 + produced + Trailer_Size);
    packet->SetPosition(0);
    return packet;
}
