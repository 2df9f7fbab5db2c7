// The socket layer's system calls over Windows Sockets 2.2: readiness through select, the
// thread's WSA error screened into the layer's few error kinds, and the DNS servers from the IP
// Helper's fixed network parameters. Windows Sockets is started once when the program starts and
// cleaned up when it ends.

#include "net/Socket_System.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

// Room for the fixed parameters with a few DNS servers; the system says when it needs more.
constexpr ULONG Network_Params_Size = 584;
// The longest DNS server text taken.
constexpr size_t Max_Server_Text = 20;

class Windows_Sockets {
public:
    Windows_Sockets()
    {
        WSADATA data{};
        started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    ~Windows_Sockets()
    {
        if (started_)
            WSACleanup();
    }
    Windows_Sockets(const Windows_Sockets&) = delete;
    Windows_Sockets& operator=(const Windows_Sockets&) = delete;

private:
    bool started_ = false;
};

const Windows_Sockets Started;

SOCKET Handle(int32_t socket)
{
    return SOCKET(uint32_t(socket));
}

void Set_Flag(int32_t socket, int level, int name, bool value)
{
    const BOOL flag = value ? TRUE : FALSE;
    setsockopt(Handle(socket), level, name, reinterpret_cast<const char*>(&flag), sizeof flag);
}

sockaddr_in Socket_Address(uint32_t address, uint16_t port)
{
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_port = htons(port);
    result.sin_addr.s_addr = address;
    return result;
}

timeval Time_Value(int32_t milliseconds)
{
    return timeval{long(milliseconds / 1000), long(milliseconds % 1000) * 1000};
}

// Whether select reports the socket in its set within timeout_ms; a failed connection attempt
// shows in the exception set, so a wait for writing watches that too.
bool Selected(int32_t socket, bool for_read, int32_t timeout_ms)
{
    fd_set main{};
    fd_set failed{};
    FD_ZERO(&main);
    FD_ZERO(&failed);
    FD_SET(Handle(socket), &main);
    FD_SET(Handle(socket), &failed);
    timeval limit = Time_Value(std::max(timeout_ms, int32_t(0)));
    const int result = for_read ? select(0, &main, nullptr, nullptr, &limit) : select(0, nullptr, &main, &failed, &limit);
    return result > 0;
}

// The "nothing yet" of a call that was not to wait.
int64_t Would_Block_Now()
{
    WSASetLastError(WSAEWOULDBLOCK);
    return -1;
}

}  // namespace

Socket_Error Socket_Last_Error()
{
    const int error = WSAGetLastError();
    if (error == WSAEWOULDBLOCK || error == WSAEINTR)
        return Socket_Error::Would_Block;
    if (error == WSAENOBUFS)
        return Socket_Error::No_Buffers;
    // Codes up to 10000 are not socket errors.
    return error > WSABASEERR ? Socket_Error::Failed : Socket_Error::None;
}

void Set_Socket_Last_Error(Socket_Error error)
{
    static constexpr int Codes[] = {0, WSAEWOULDBLOCK, WSAENOBUFS, WSAECONNRESET};
    WSASetLastError(Codes[int(error)]);
}

int32_t Socket_Open(bool udp)
{
    // Not inherited by programs started later; never handles 0 to 2. Windows 7 before its first
    // service pack does not know the flag, so the handle is then made uninheritable after the fact.
    const int type = udp ? SOCK_DGRAM : SOCK_STREAM;
    const int protocol = udp ? IPPROTO_UDP : IPPROTO_TCP;
    SOCKET socket = WSASocketW(AF_INET, type, protocol, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (socket == INVALID_SOCKET && WSAGetLastError() == WSAEINVAL) {
        socket = WSASocketW(AF_INET, type, protocol, nullptr, 0, WSA_FLAG_OVERLAPPED);
        if (socket != INVALID_SOCKET)
            SetHandleInformation(HANDLE(socket), HANDLE_FLAG_INHERIT, 0);
    }
    if (socket == INVALID_SOCKET)
        return -1;
    // Handles are 32-bit values even in 64-bit programs.
    if (socket > SOCKET(INT32_MAX)) {
        closesocket(socket);
        return -1;
    }
    return int32_t(socket);
}

void Socket_Release(int32_t socket)
{
    closesocket(Handle(socket));
}

bool Socket_Set_Non_Blocking(int32_t socket, bool non_blocking)
{
    u_long mode = non_blocking ? 1 : 0;
    return ioctlsocket(Handle(socket), FIONBIO, &mode) == 0;
}

void Socket_Set_No_Delay_And_Keep_Alive(int32_t socket, bool no_delay, bool keep_alive)
{
    Set_Flag(socket, IPPROTO_TCP, TCP_NODELAY, no_delay);
    Set_Flag(socket, SOL_SOCKET, SO_KEEPALIVE, keep_alive);
}

bool Socket_Set_No_Delay(int32_t socket)
{
    const BOOL on = TRUE;
    return setsockopt(Handle(socket), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on) == 0;
}

void Socket_Set_Time_Outs(int32_t socket, int32_t milliseconds)
{
    const DWORD limit = DWORD(milliseconds);
    setsockopt(Handle(socket), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&limit), sizeof limit);
    setsockopt(Handle(socket), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limit), sizeof limit);
}

void Socket_Set_Linger(int32_t socket, bool on, int32_t seconds)
{
    linger option{u_short(on ? 1 : 0), u_short(seconds)};
    setsockopt(Handle(socket), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&option), sizeof option);
}

bool Socket_Set_Buffer_Sizes(int32_t socket, int32_t bytes)
{
    const int size = bytes;
    return setsockopt(Handle(socket), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&size), sizeof size) == 0 &&
           setsockopt(Handle(socket), SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&size), sizeof size) == 0;
}

bool Socket_Bind(int32_t socket, uint32_t address)
{
    sockaddr_in local = Socket_Address(address, 0);
    return bind(Handle(socket), reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
}

bool Socket_Start_Connect(int32_t socket, uint32_t address, uint16_t port)
{
    sockaddr_in remote = Socket_Address(address, port);
    return connect(Handle(socket), reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0 ||
           WSAGetLastError() == WSAEWOULDBLOCK;
}

bool Socket_Connected(int32_t socket)
{
    int error = 0;
    int length = sizeof error;
    return getsockopt(Handle(socket), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) == 0 &&
           error == 0;
}

bool Socket_Ready(int32_t socket, bool for_read, int32_t timeout_ms)
{
    return Selected(socket, for_read, timeout_ms);
}

int64_t Socket_Receive_Bytes(int32_t socket, void* buffer, size_t size, bool peek, bool without_waiting)
{
    // A readable stream socket has data or its end, so the receive does not block.
    if (without_waiting && !Selected(socket, true, 0))
        return Would_Block_Now();
    WSASetLastError(0);
    const int count = int(std::min<size_t>(size, INT32_MAX));
    const int result = recv(Handle(socket), static_cast<char*>(buffer), count, peek ? MSG_PEEK : 0);
    return result == SOCKET_ERROR ? -1 : int64_t(result);
}

int64_t Socket_Send_Bytes(int32_t socket, const void* data, size_t size, bool without_waiting)
{
    if (without_waiting && !Selected(socket, false, 0))
        return Would_Block_Now();
    WSASetLastError(0);
    const int count = int(std::min<size_t>(size, INT32_MAX));
    const int result = send(Handle(socket), static_cast<const char*>(data), count, 0);
    return result == SOCKET_ERROR ? -1 : int64_t(result);
}

std::vector<uint32_t> Socket_Lookup_Host(const std::string& host)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0)
        return {};
    std::vector<uint32_t> addresses;
    for (addrinfo* entry = found; entry; entry = entry->ai_next)
        addresses.push_back(reinterpret_cast<sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(found);
    return addresses;
}

std::vector<std::string> Machine_DNS_Servers()
{
    ULONG size = Network_Params_Size;
    auto buffer = std::make_unique<uint8_t[]>(size);
    DWORD result = GetNetworkParams(reinterpret_cast<FIXED_INFO*>(buffer.get()), &size);
    // Once more with the size the system asks for.
    if (result == ERROR_BUFFER_OVERFLOW) {
        buffer = std::make_unique<uint8_t[]>(size);
        result = GetNetworkParams(reinterpret_cast<FIXED_INFO*>(buffer.get()), &size);
    }
    std::vector<std::string> servers;
    if (result != NO_ERROR)
        return servers;
    const auto* info = reinterpret_cast<const FIXED_INFO*>(buffer.get());
    for (const IP_ADDR_STRING* entry = &info->DnsServerList; entry; entry = entry->Next) {
        const char* text = entry->IpAddress.String;
        std::string address(text, strnlen(text, std::min(sizeof entry->IpAddress.String, Max_Server_Text)));
        uint32_t ignored = 0;
        if (Parse_Dotted_Address(address, ignored))
            servers.push_back(address);
    }
    return servers;
}
