// The tests' socket calls over Windows Sockets, started once for the test program.

#include "support/Test_Sockets.h"

#include "support/windows/Host_Program.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <mutex>

namespace {

// Long enough for a blocking receive to run into it rather than return at once.
constexpr DWORD Probe_Time_Out_Ms = 50;

// Runs WSAStartup once per process, even when called from several threads; its result is ignored.
// Functions that create sockets or convert addresses call this first.
void Start()
{
    static std::once_flag once;
    std::call_once(once, [] {
        WSADATA data{};
        WSAStartup(MAKEWORD(2, 2), &data);
    });
}

// A Test_Socket holds the SOCKET value as an integer.
SOCKET Handle(Test_Socket socket)
{
    return SOCKET(socket);
}

// address must already be in network order, as Test_Address returns it; only the port goes through
// htons.
sockaddr_in Socket_Address(uint32_t address, uint16_t port)
{
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_port = htons(port);
    result.sin_addr.s_addr = address;
    return result;
}

// Returns -1 when getsockopt fails. Converting through uint32_t zero-extends the 32-bit value into
// the SOCKET type.
int Int_Option(int32_t socket, int level, int name)
{
    int value = 0;
    int length = sizeof value;
    if (getsockopt(SOCKET(uint32_t(socket)), level, name, reinterpret_cast<char*>(&value), &length) != 0)
        return -1;
    return value;
}

// Windows cannot say whether a socket is non-blocking: a peek at an empty socket under a short
// receive time-out tells, failing at once with "would block" or else after the time-out.
bool Is_Non_Blocking(int32_t socket)
{
    // The saved time-out is put back afterwards. A socket with data waiting answers the peek at
    // once, so the probe assumes the socket has nothing to read.
    const SOCKET handle = SOCKET(uint32_t(socket));
    DWORD saved = 0;
    int length = sizeof saved;
    getsockopt(handle, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<char*>(&saved), &length);
    setsockopt(handle, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&Probe_Time_Out_Ms),
               sizeof Probe_Time_Out_Ms);
    char byte = 0;
    // A blocking socket waits the 50 ms and then fails with a time-out, not WSAEWOULDBLOCK, so it
    // is reported as blocking.
    const bool non_blocking = recv(handle, &byte, 1, MSG_PEEK) == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK;
    setsockopt(handle, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&saved), sizeof saved);
    return non_blocking;
}

}  // namespace

uint32_t Test_Address(const std::string& dotted)
{
    Start();
    in_addr address{};
    return inet_pton(AF_INET, dotted.c_str(), &address) == 1 ? address.s_addr : 0;
}

std::string Test_Address_Text(uint32_t address)
{
    Start();
    char text[INET_ADDRSTRLEN] = {};
    in_addr value{};
    value.s_addr = address;
    // Returns an empty text when the conversion fails.
    return inet_ntop(AF_INET, &value, text, sizeof text) ? text : "";
}

// A port of 0 asks the system for a free one, and the bound port is written back into port.
// Sockets are created non-inheritable, so child processes do not hold them.
Test_Socket Test_Bind(bool udp, const std::string& address, uint16_t& port, bool listen)
{
    Start();
    const SOCKET socket = WSASocketW(AF_INET, udp ? SOCK_DGRAM : SOCK_STREAM, udp ? IPPROTO_UDP : IPPROTO_TCP, nullptr,
                                     0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (socket == INVALID_SOCKET)
        return No_Test_Socket;
    // Windows would otherwise let another socket take the same port.
    const BOOL exclusive = TRUE;
    setsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
    sockaddr_in local = Socket_Address(Test_Address(address), port);
    int length = sizeof local;
    // On a failed bind, listen (backlog 64) or getsockname, the socket is closed and
    // No_Test_Socket is returned.
    if (bind(socket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 || (listen && ::listen(socket, 64) != 0) ||
        getsockname(socket, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        closesocket(socket);
        return No_Test_Socket;
    }
    port = ntohs(local.sin_port);
    return Test_Socket(socket);
}

Test_Socket Test_Connect(const std::string& address, uint16_t port)
{
    Start();
    const SOCKET socket =
        WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    sockaddr_in remote = Socket_Address(Test_Address(address), port);
    if (socket != INVALID_SOCKET && connect(socket, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0)
        return Test_Socket(socket);
    if (socket != INVALID_SOCKET)
        closesocket(socket);
    return No_Test_Socket;
}

Test_Socket Test_Accept(Test_Socket listener)
{
    const SOCKET socket = accept(Handle(listener), nullptr, nullptr);
    return socket == INVALID_SOCKET ? No_Test_Socket : Test_Socket(socket);
}

// Returns the index of the first readable socket in the given order, or -1 on time-out or error.
// The limit is split into seconds and microseconds: 1500 ms gives {1, 500000}. The first argument
// of select is ignored on Windows.
int Test_Wait_Readable(const std::vector<Test_Socket>& sockets, int timeout_ms)
{
    fd_set readable{};
    FD_ZERO(&readable);
    for (Test_Socket socket : sockets)
        FD_SET(Handle(socket), &readable);
    timeval limit{long(timeout_ms / 1000), long(timeout_ms % 1000) * 1000};
    if (select(0, &readable, nullptr, nullptr, &limit) <= 0)
        return -1;
    for (size_t i = 0; i < sockets.size(); ++i)
        if (FD_ISSET(Handle(sockets[i]), &readable))
            return int(i);
    return -1;
}

// size is cut to an int for send; an error gives -1.
int64_t Test_Send(Test_Socket socket, const void* data, size_t size)
{
    const int result = send(Handle(socket), static_cast<const char*>(data), int(size), 0);
    return result == SOCKET_ERROR ? -1 : result;
}

int64_t Test_Receive(Test_Socket socket, void* buffer, size_t size)
{
    const int result = recv(Handle(socket), static_cast<char*>(buffer), int(size), 0);
    return result == SOCKET_ERROR ? -1 : result;
}

// On an error, address and port come from the zeroed struct and so are 0.
int64_t Test_Receive_From(Test_Socket socket, void* buffer, size_t size, uint32_t& address, uint16_t& port)
{
    sockaddr_in from{};
    int length = sizeof from;
    const int got = recvfrom(Handle(socket), static_cast<char*>(buffer), int(size), 0,
                             reinterpret_cast<sockaddr*>(&from), &length);
    address = from.sin_addr.s_addr;
    port = ntohs(from.sin_port);
    return got == SOCKET_ERROR ? -1 : got;
}

int64_t Test_Send_To(Test_Socket socket, const void* data, size_t size, uint32_t address, uint16_t port)
{
    sockaddr_in to = Socket_Address(address, port);
    const int sent = sendto(Handle(socket), static_cast<const char*>(data), int(size), 0,
                            reinterpret_cast<sockaddr*>(&to), sizeof to);
    return sent == SOCKET_ERROR ? -1 : sent;
}

// Negative sockets are ignored. With reset, a linger time of 0 makes closesocket abort the
// connection with a reset instead of an orderly end.
void Test_Close(Test_Socket socket, bool reset)
{
    if (socket < 0)
        return;
    if (reset) {
        linger option{1, 0};
        setsockopt(Handle(socket), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&option), sizeof option);
    }
    closesocket(Handle(socket));
}

// Both directions are shut down, but the socket stays open until Test_Close.
void Test_Shut_Down(Test_Socket socket)
{
    shutdown(Handle(socket), SD_BOTH);
}

// A failed query reads as -1. That makes Receive_Time_Out_Ms and Receive_Buffer -1, and, since -1
// is not 0, makes No_Delay and Keep_Alive true.
Test_Socket_Options Test_Read_Options(int32_t socket)
{
    Test_Socket_Options options;
    options.No_Delay = Int_Option(socket, IPPROTO_TCP, TCP_NODELAY) != 0;
    options.Keep_Alive = Int_Option(socket, SOL_SOCKET, SO_KEEPALIVE) != 0;
    options.Receive_Time_Out_Ms = Int_Option(socket, SOL_SOCKET, SO_RCVTIMEO);
    options.Receive_Buffer = Int_Option(socket, SOL_SOCKET, SO_RCVBUF);
    options.Non_Blocking = Is_Non_Blocking(socket);
    return options;
}

// Windows keeps no list of a process's sockets, but a socket is a kernel handle, and handles are
// multiples of 4 from a small table: each is asked for its far end, which fails on what is no socket.
std::vector<int32_t> Test_Connections_To(uint16_t port)
{
    // Handles 4 to 65532 in steps of 4 are tried, 16383 in all. Any IPv4 socket whose far end is
    // on port is listed, including this process's own connections to that port.
    constexpr uint32_t Handles_Looked_At = 1 << 16;
    std::vector<int32_t> sockets;
    for (uint32_t handle = 4; handle < Handles_Looked_At; handle += 4) {
        sockaddr_in peer{};
        int length = sizeof peer;
        if (getpeername(SOCKET(handle), reinterpret_cast<sockaddr*>(&peer), &length) == 0 &&
            peer.sin_family == AF_INET && ntohs(peer.sin_port) == port)
            sockets.push_back(int32_t(handle));
    }
    return sockets;
}

std::string Test_Local_Address(int32_t socket)
{
    sockaddr_in local{};
    int length = sizeof local;
    getsockname(SOCKET(uint32_t(socket)), reinterpret_cast<sockaddr*>(&local), &length);
    return Test_Address_Text(local.sin_addr.s_addr);
}

int64_t Test_Bytes_Waiting(int32_t socket)
{
    u_long waiting = 0;
    // FIONREAD gives the bytes a receive could take now; a failed query gives -1.
    return ioctlsocket(SOCKET(uint32_t(socket)), FIONREAD, &waiting) == 0 ? int64_t(waiting) : -1;
}

std::string Test_Reset_Unseen_Reason()
{
    // Empty on Windows itself, where there is no Wine version; under Wine, a text naming the
    // version.
    const std::string wine = Host_Program::Wine_Version();
    if (wine.empty())
        return std::string();
    return "Wine " + wine + " reports a connection reset by the peer as its orderly end: recv gives 0 and no "
                            "WSAECONNRESET";
}
