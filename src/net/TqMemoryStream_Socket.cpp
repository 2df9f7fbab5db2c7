// The memory stream's socket input and output, working straight on its block so that nothing is
// copied between the socket and the document.

#include "net/Sockets.h"
#include "net/TqMemoryStream.h"

#include <algorithm>

namespace {

constexpr int32_t Max_Read = 32767;
constexpr int64_t Packet_Size = 8192;
// Socket_Receive's "do not wait": readiness has been established before the receive.
constexpr uint8_t Without_Waiting = 241;

}  // namespace

bool TqMemoryStream::Read_From_Socket(int32_t& socket, uint8_t timeout, uint16_t read_bytes_limitation, bool app_pm)
{
    bool grown = false;
    try {
        if (!Socket_Wait(socket, timeout, app_pm, true))
            return false;
        int32_t n = read_bytes_limitation >= 1 && read_bytes_limitation <= Max_Read ? read_bytes_limitation : Max_Read;
        if (FSize - FPosition < n) {
            SetSize(FPosition + n);
            if (Last_Allocation_Had_Errors || FSize - FPosition < n)
                return false;
            grown = true;
        }
        int32_t received = Socket_Receive(socket, Memory_Ptr + FPosition, n, false, Without_Waiting);
        if (received > 0)
            FPosition += received;
        if (grown)
            SetSize(FPosition);
        return received > 0;
    } catch (...) {
        if (grown)
            SetSize(FPosition);
        return false;
    }
}

bool TqMemoryStream::Write_8KB_Packet_To_Socket(int32_t& socket)
{
    if (socket <= 0 || FPosition >= FSize)
        return false;
    int64_t count = std::min(Packet_Size, FSize - FPosition);
    if (!Socket_Send(socket, Memory_Ptr + FPosition, int32_t(count)))
        return false;
    FPosition += count;
    return true;
}

bool TqMemoryStream::Write_Everything_To_Socket(int32_t& socket, bool clear_buffer_if_sent)
{
    if (socket <= 0 || FSize <= 0)
        return false;
    if (!Socket_Send(socket, Memory_Ptr, int32_t(FSize)))
        return false;
    if (clear_buffer_if_sent)
        Clear();
    return true;
}
