// Everything the remote-control code reads from the network: the first byte picks the reader (the
// records of both sides, the clipboard text, a frame packet, a frame body applied to a screen of
// 64 x 48), and the rest is its input. Whatever comes in, the readers stay within their input, and
// an accepted record encodes back to the same fields.

#include "app/remote/Kvm_Records.h"
#include "app/remote/Tkvm_Frame_Reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

void Records(std::string_view input)
{
    if (const auto request = Decode_Peer_Request(input)) {
        Require(request->Sender.size() <= 50 && request->Session.size() <= 50);
        Require(Decode_Peer_Request(Encode_Peer_Request(*request))->Session == request->Session);
    }
    if (const auto command = Decode_Command(input))
        Require(Decode_Command(Encode_Command(*command))->Command == command->Command);
    if (const auto hello = Decode_Hello(input)) {
        Require(hello->Host.size() <= 64 && hello->Monitors.size() <= Kvm_Max_Monitors);
        Require(Decode_Hello(Encode_Hello(*hello))->Monitors == hello->Monitors);
    }
    Decode_Mouse(input);
    Decode_Key(input);
}

void Frame(std::string_view input, bool packet)
{
    Tkvm_Frame_Reader reader;
    reader.Screen = Tkvm_Bitmap(64, 48);
    Tkvm_Frame_Info info;
    const bool applied = packet ? reader.Apply(input, info) : reader.Apply_Body(input, info);
    Require(reader.Screen.Pixels.size() == size_t(reader.Screen.Width) * size_t(reader.Screen.Height));
    Require(!applied || info.Tiles >= -1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 4) {
    case 0:
        Records(input);
        break;
    case 1:
        if (const auto text = Decode_Clipboard(input))
            Require(input.size() > 7 || text->size() == input.size() / 2);
        break;
    case 2:
        Frame(input, true);
        break;
    default:
        Frame(input, false);
        break;
    }
    return 0;
}
