#include "app/remote/Tkvm_Frame_Reader.h"

#include "app/remote/Kvm_Bytes.h"
#include "net/TqMemoryStream.h"

#include <utility>
#include <vector>

namespace {

constexpr size_t Cursor_Size = 8;
constexpr size_t Trailer_Size = 8;

}  // namespace

bool Tkvm_Frame_Reader::Apply(std::string_view packet, Tkvm_Frame_Info& info)
{
    if (packet.size() < 4 || Kvm_Get32(packet, 0) != packet.size() - 4 || packet.size() - 4 < 2 * Trailer_Size)
        return false;
    // The trailer states the body's size: refuse a claim beyond any screen before inflating.
    if (Kvm_Get32(packet, packet.size() - Trailer_Size) > Max_Body)
        return false;
    TqMemoryStream body;
    body.Write(packet.data() + 4, uint32_t(packet.size() - 4));
    if (!body.DeCompress())
        return false;
    return Apply_Body(std::string_view(reinterpret_cast<const char*>(body.Memory()), size_t(body.GetSize())), info);
}

bool Tkvm_Frame_Reader::Apply_Body(std::string_view body, Tkvm_Frame_Info& info)
{
    if (body.size() < 2 + Cursor_Size)
        return false;
    const int32_t count = int16_t(Kvm_Get16(body, 0));
    Tkvm_Frame_Info read{count, int32_t(Kvm_Get32(body, body.size() - 8)), int32_t(Kvm_Get32(body, body.size() - 4)),
                         {}};
    const std::string_view rest = body.substr(0, body.size() - Cursor_Size);
    size_t at = 2;
    std::vector<std::pair<int32_t, int32_t>> tiles;
    if (count > 0) {
        if (rest.size() < at + size_t(count) * 4)
            return false;
        for (int32_t i = 0; i < count; ++i, at += 4) {
            const int32_t column = Kvm_Get16(rest, at), row = Kvm_Get16(rest, at + 2);
            if (column >= Screen.Columns() || row >= Screen.Rows())
                return false;
            tiles.emplace_back(column, row);
        }
    } else if (count == 0) {
        if (rest.size() != at)
            return false;
        info = read;
        return true;
    } else if (count != -1) {
        return false;
    }
    size_t used = 0;
    auto image = Read_Bitmap_File(rest.substr(at), used);
    if (!image || at + used != rest.size())
        return false;
    if (count == -1) {
        Screen = std::move(*image);
    } else {
        if (image->Width != Screen.Width || image->Height != Screen.Height)
            return false;
        for (const auto& [column, row] : tiles)
            Screen.Copy_Tile(*image, column, row);
    }
    read.Changed = std::move(tiles);
    info = std::move(read);
    return true;
}
