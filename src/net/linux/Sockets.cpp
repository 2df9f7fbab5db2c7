// The socket calls of the socket layer over POSIX sockets: non-blocking connect bounded by poll,
// readiness through poll, and the error screening mapped from errno. Receives and sends on a
// secured socket go through its TLS channel (Tls_Sockets.cpp).

#include "net/Sockets.h"

#include "net/Tls_Sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <mutex>
#include <sstream>

namespace {

constexpr int Connect_Wait_Seconds = 2;
constexpr int Socket_Time_Out_Ms = 10000;
constexpr int Socket_Buffer_Size = 262140;
constexpr int Graceful_Linger_Seconds = 320;
constexpr int32_t Max_Text_Receive = 8192;
// A wait of this many seconds or more does not wait at all.
constexpr uint8_t No_Wait = 241;
// Interrupted system calls are repeated at most this many times.
constexpr int Max_Interruptions = 16;
// Longest resolver configuration read.
constexpr std::streamsize Max_Config_Size = 65536;

std::atomic<Socket_Message_Pump> Message_Pump{nullptr};

std::mutex Config_Path_Mutex;
std::string Config_Path = "/etc/resolv.conf";

// A peer that goes away must not end the process: sends use MSG_NOSIGNAL, and SIGPIPE is ignored
// once for any other write that reaches a closed socket.
void Ignore_Broken_Pipes()
{
    static std::once_flag once;
    std::call_once(once, [] { signal(SIGPIPE, SIG_IGN); });
}

void Set_Option(int socket, int level, int name, int value)
{
    setsockopt(socket, level, name, &value, sizeof value);
}

void Set_Time_Outs(int socket)
{
    timeval limit{Socket_Time_Out_Ms / 1000, (Socket_Time_Out_Ms % 1000) * 1000};
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

bool Parse_IPv4(const std::string& text, in_addr& address)
{
    return inet_pton(AF_INET, text.c_str(), &address) == 1;
}

// True when the socket's connection attempt succeeded.
bool Connected(int socket)
{
    int error = 0;
    socklen_t length = sizeof error;
    return getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

// Polls until ready or the limit (0: look once, no wait); a signal does not cut the wait short.
bool Poll_Ready(int socket, bool for_read, int timeout_ms)
{
    // A secured socket is readable when deciphered data (or the session's end) is there.
    if (for_read && Tls_Attached(socket))
        return Tls_Wait_Readable(socket, timeout_ms);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    pollfd entry{socket, short(for_read ? POLLIN : POLLOUT), 0};
    for (int attempt = 0; attempt < Max_Interruptions; ++attempt) {
        int result = poll(&entry, 1, timeout_ms);
        if (result > 0)
            return !(entry.revents & POLLNVAL);
        if (result == 0 || errno != EINTR)
            return false;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        timeout_ms = left.count() > 0 ? int(left.count()) : 0;
    }
    return false;
}

// Runs a send or receive call, repeating it when a signal interrupted it. errno is cleared first
// so a result of 0 (the peer closed) leaves no stale error for the screening that follows.
template <typename Call>
ssize_t Transfer(Call call)
{
    ssize_t result = -1;
    for (int attempt = 0; attempt < Max_Interruptions; ++attempt) {
        errno = 0;
        result = call();
        if (result >= 0 || errno != EINTR)
            break;
    }
    return result;
}

// A new IPv4 socket that is not inherited by programs this process starts. Descriptors 0 to 2 are
// moved up, because callers take a handle below 2 for "no connection".
int32_t New_Socket(bool udp)
{
    int socket = ::socket(AF_INET, (udp ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, 0);
    if (socket < 0 || socket > 2)
        return socket;
    int moved = fcntl(socket, F_DUPFD_CLOEXEC, 3);
    close(socket);
    return moved;
}

bool Is_Nameserver_Line(const std::string& line, std::string& address)
{
    std::istringstream words(line);
    std::string keyword;
    in_addr ignored{};
    return words >> keyword >> address && keyword == "nameserver" && Parse_IPv4(address, ignored);
}

}  // namespace

void Set_Socket_Message_Pump(Socket_Message_Pump pump)
{
    Message_Pump = pump;
}

int32_t Socket_Connect(const std::string& host, int32_t port, bool udp, const std::string& bind_ip)
{
    in_addr address{};
    if (port <= 0 || port > 65535 || host.empty() || !Parse_IPv4(host, address))
        return -1;
    Ignore_Broken_Pipes();
    int32_t socket = New_Socket(udp);
    if (socket <= 0)
        return -1;
    if (!udp) {
        Set_Option(socket, IPPROTO_TCP, TCP_NODELAY, Socket_NoDelay ? 1 : 0);
        Set_Option(socket, SOL_SOCKET, SO_KEEPALIVE, Socket_NoDelay ? 0 : 1);
    }
    if (Socket_TimeOuts)
        Set_Time_Outs(socket);
    if (!Socket_Set_Blocking(socket, false))
        return -1;
    if (!bind_ip.empty()) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        if (!Parse_IPv4(bind_ip, local.sin_addr) ||
            bind(socket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            Socket_Close(socket, false);
            return -1;
        }
    }
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(uint16_t(port));
    remote.sin_addr = address;
    if (connect(socket, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0 && errno != EINPROGRESS) {
        Socket_Close(socket, false);
        return -1;
    }
    // Writable also means "the attempt failed" here, so the outcome is read back.
    if (!Socket_Wait(socket, Connect_Wait_Seconds, false, false) || !Connected(socket) ||
        !Socket_Set_Blocking(socket, true)) {
        Socket_Close(socket, false);
        return -1;
    }
    return socket;
}

void Socket_Close(int32_t& socket, bool graceful)
{
    if (socket < 1)
        return;
    linger option{graceful ? 1 : 0, graceful ? Graceful_Linger_Seconds : 0};
    setsockopt(socket, SOL_SOCKET, SO_LINGER, &option, sizeof option);
    Tls_Detach(socket);
    close(socket);
    socket = -1;
}

bool Socket_Set_Blocking(int32_t& socket, bool blocking)
{
    if (socket <= 0)
        return false;
    int flags = fcntl(socket, F_GETFL);
    if (flags < 0 || fcntl(socket, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) < 0) {
        Socket_Close(socket, false);
        return false;
    }
    return true;
}

bool Socket_Send_At_Once(int32_t socket)
{
    const int on = 1;
    return socket > 0 && setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0;
}

bool Socket_Set_Buffers(int32_t& socket)
{
    if (socket < 1)
        return false;
    int size = Socket_Buffer_Size;
    if (setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &size, sizeof size) != 0 ||
        setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &size, sizeof size) != 0) {
        Socket_Close(socket, false);
        return false;
    }
    return true;
}

bool Socket_Wait(int32_t& socket, uint8_t timeout, bool app_pm, bool for_read)
{
    if (socket <= 0)
        return false;
    if (timeout >= No_Wait)
        return true;
    if (timeout == 0 || !app_pm)
        return Poll_Ready(socket, for_read, timeout * 1000);
    for (uint8_t second = 0; second < timeout; ++second) {
        if (Poll_Ready(socket, for_read, 1000))
            return true;
        if (Socket_Message_Pump pump = Message_Pump)
            pump();
        if (socket <= 0)
            return false;
    }
    return false;
}

bool Socket_Wait_Ms(int32_t& socket, int32_t timeout_ms, bool for_read)
{
    return socket > 0 && Poll_Ready(socket, for_read, timeout_ms > 0 ? timeout_ms : 0);
}

void Socket_Check_Error(int32_t& socket)
{
    int error = errno;
    if (error != 0 && error != EAGAIN && error != EWOULDBLOCK && error != ENOBUFS)
        Socket_Close(socket, false);
}

int32_t Socket_Receive(int32_t& socket, void* buffer, int32_t size, bool peek, uint8_t timeout)
{
    if (socket <= 0 || size <= 0 || !Socket_Wait(socket, timeout, false, true))
        return 0;
    int fd = socket;
    ssize_t result = Transfer([&] { return Tls_Receive(fd, buffer, size_t(size), peek); });
    if (result < size)
        Socket_Check_Error(socket);
    return int32_t(result);
}

bool Socket_Receive_Exact(int32_t& socket, void* buffer, int32_t size, bool peek, uint8_t timeout)
{
    return Socket_Receive(socket, buffer, size, peek, timeout) == size;
}

bool Socket_Send(int32_t& socket, const void* buffer, int32_t size)
{
    if (socket < 1 || size < 0)
        return false;
    int fd = socket;
    ssize_t result = Transfer([&] { return Tls_Send(fd, buffer, size_t(size)); });
    if (result == size)
        return true;
    Socket_Check_Error(socket);
    return false;
}

bool Socket_Send_Text(int32_t& socket, const std::string& text)
{
    return Socket_Send(socket, text.data(), int32_t(text.size()));
}

void Socket_Receive_Text(int32_t& socket, uint16_t max_len, uint8_t timeout, std::string& text)
{
    text.clear();
    if (socket <= 0 || !Socket_Wait(socket, timeout, false, true))
        return;
    int32_t length = max_len >= 1 && max_len <= Max_Text_Receive ? max_len : Max_Text_Receive;
    text.resize(size_t(length));
    int fd = socket;
    ssize_t result = Transfer([&] { return Tls_Receive(fd, text.data(), text.size(), false); });
    text.resize(result > 0 ? size_t(result) : 0);
    if (result <= 0)
        Socket_Check_Error(socket);
}

std::string Host_To_IP_List(const std::string& host, bool all)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0)
        return std::string();
    std::string list;
    for (addrinfo* entry = found; entry; entry = entry->ai_next) {
        char text[INET_ADDRSTRLEN] = {};
        auto* address = reinterpret_cast<sockaddr_in*>(entry->ai_addr);
        if (!inet_ntop(AF_INET, &address->sin_addr, text, sizeof text))
            continue;
        list += (list.empty() ? "" : "\r\n") + std::string(text);
        if (!all)
            break;
    }
    freeaddrinfo(found);
    return list;
}

std::string Get_DNS_Servers(bool only_first)
{
    try {
        std::ifstream config(Resolver_Config_Path(), std::ios::binary);
        std::string text(size_t(Max_Config_Size), '\0');
        config.read(text.data(), Max_Config_Size);
        text.resize(size_t(config.gcount()));
        std::istringstream lines(text);
        std::string servers;
        std::string line;
        std::string address;
        while (std::getline(lines, line)) {
            if (!Is_Nameserver_Line(line, address))
                continue;
            servers += (servers.empty() ? "" : "\r\n") + address;
            if (only_first)
                break;
        }
        return servers;
    } catch (...) {
        return std::string();
    }
}

void Set_Resolver_Config_Path(const std::string& path)
{
    std::lock_guard<std::mutex> guard(Config_Path_Mutex);
    Config_Path = path;
}

std::string Resolver_Config_Path()
{
    std::lock_guard<std::mutex> guard(Config_Path_Mutex);
    return Config_Path;
}
