// The socket layer's system calls over POSIX sockets: readiness through poll, interrupted calls
// repeated, errno screened into the layer's few error kinds, and the DNS servers of
// /etc/resolv.conf.

#include "net/Socket_System.h"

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
#include <mutex>

namespace {

// Interrupted system calls are repeated at most this many times.
constexpr int Max_Interruptions = 16;

// A peer that goes away must not end the process: sends use MSG_NOSIGNAL, and SIGPIPE is ignored
// once for any other write that reaches a closed socket.
void Ignore_Broken_Pipes()
{
    static std::once_flag once;
    // call_once keeps concurrent first opens from racing over installing the handler.
    std::call_once(once, [] { signal(SIGPIPE, SIG_IGN); });
}

void Set_Option(int socket, int level, int name, int value)
{
    // Failures are ignored; callers get no result from these options.
    setsockopt(socket, level, name, &value, sizeof value);
}

sockaddr_in Socket_Address(uint32_t address, uint16_t port)
{
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_port = htons(port);
    // The address is stored exactly as given, in the byte order Socket_Lookup_Host returns it;
    // only the port is converted with htons.
    result.sin_addr.s_addr = address;
    return result;
}

// Runs a send or receive call, repeating it when a signal interrupted it. errno is cleared first
// so a result of 0 (the peer closed) leaves no stale error for the screening that follows.
template <typename Call>
int64_t Transfer(Call call)
{
    ssize_t result = -1;
    // After 16 interruptions the last -1 is returned with errno still EINTR, which
    // Socket_Last_Error screens as Would_Block.
    for (int attempt = 0; attempt < Max_Interruptions; ++attempt) {
        errno = 0;
        result = call();
        if (result >= 0 || errno != EINTR)
            break;
    }
    return int64_t(result);
}

}  // namespace

Socket_Error Socket_Last_Error()
{
    const int error = errno;
    if (error == 0)
        return Socket_Error::None;
    // EINTR counts as Would_Block so callers simply try the call again.
    if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR)
        return Socket_Error::Would_Block;
    return error == ENOBUFS ? Socket_Error::No_Buffers : Socket_Error::Failed;
}

void Set_Socket_Last_Error(Socket_Error error)
{
    // Indexed by the enumerator's value, so this order must follow Socket_Error's; each code
    // screens back through Socket_Last_Error to the kind it was set from.
    static constexpr int Codes[] = {0, EAGAIN, ENOBUFS, EPIPE};
    errno = Codes[int(error)];
}

int32_t Socket_Open(bool udp)
{
    Ignore_Broken_Pipes();
    // SOCK_CLOEXEC keeps the socket from being inherited by programs started with exec.
    int socket = ::socket(AF_INET, (udp ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, 0);
    if (socket < 0 || socket > 2)
        return socket;
    // Descriptors 0 to 2 are moved up.
    int moved = fcntl(socket, F_DUPFD_CLOEXEC, 3);
    // The original is closed whether or not the duplicate succeeded; a failed duplicate returns
    // -1.
    close(socket);
    return moved;
}

void Socket_Release(int32_t socket)
{
    close(socket);
}

bool Socket_Set_Non_Blocking(int32_t socket, bool non_blocking)
{
    int flags = fcntl(socket, F_GETFL);
    // Reads the flags first so that only O_NONBLOCK changes.
    return flags >= 0 && fcntl(socket, F_SETFL, non_blocking ? flags | O_NONBLOCK : flags & ~O_NONBLOCK) >= 0;
}

void Socket_Set_No_Delay_And_Keep_Alive(int32_t socket, bool no_delay, bool keep_alive)
{
    Set_Option(socket, IPPROTO_TCP, TCP_NODELAY, no_delay ? 1 : 0);
    Set_Option(socket, SOL_SOCKET, SO_KEEPALIVE, keep_alive ? 1 : 0);
}

bool Socket_Set_No_Delay(int32_t socket)
{
    const int on = 1;
    return setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0;
}

void Socket_Set_Time_Outs(int32_t socket, int32_t milliseconds)
{
    // 2500 ms becomes 2 seconds and 500000 microseconds; both directions get the same limit.
    timeval limit{milliseconds / 1000, (milliseconds % 1000) * 1000};
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

void Socket_Set_Linger(int32_t socket, bool on, int32_t seconds)
{
    linger option{on ? 1 : 0, seconds};
    setsockopt(socket, SOL_SOCKET, SO_LINGER, &option, sizeof option);
}

bool Socket_Set_Buffer_Sizes(int32_t socket, int32_t bytes)
{
    // The send size is not attempted when the receive size fails.
    return setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) == 0 &&
           setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes) == 0;
}

bool Socket_Bind(int32_t socket, uint32_t address)
{
    // Port 0 lets the system choose the local port.
    sockaddr_in local = Socket_Address(address, 0);
    return bind(socket, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
}

bool Socket_Start_Connect(int32_t socket, uint32_t address, uint16_t port)
{
    sockaddr_in remote = Socket_Address(address, port);
    // On a non-blocking socket EINPROGRESS counts as started; completion is then seen through
    // Socket_Ready for writing and Socket_Connected.
    return connect(socket, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0 || errno == EINPROGRESS;
}

bool Socket_Connected(int32_t socket)
{
    int error = 0;
    socklen_t length = sizeof error;
    // Reading SO_ERROR also clears the pending error, so a second call can report success.
    return getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

bool Socket_Ready(int32_t socket, bool for_read, int32_t timeout_ms)
{
    // The deadline makes a retry after EINTR wait only the time left: 1000 ms interrupted after
    // 300 polls again for about 700.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    pollfd entry{socket, short(for_read ? POLLIN : POLLOUT), 0};
    for (int attempt = 0; attempt < Max_Interruptions; ++attempt) {
        int result = poll(&entry, 1, timeout_ms);
        if (result > 0)
            return !(entry.revents & POLLNVAL);
        if (result == 0 || errno != EINTR)
            return false;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        timeout_ms = left.count() > 0 ? int32_t(left.count()) : 0;
    }
    return false;
}

int64_t Socket_Receive_Bytes(int32_t socket, void* buffer, size_t size, bool peek, bool without_waiting)
{
    const int flags = (peek ? MSG_PEEK : 0) | (without_waiting ? MSG_DONTWAIT : 0);
    // MSG_DONTWAIT makes only this call non-blocking, whatever the socket's own mode.
    return Transfer([&] { return recv(socket, buffer, size, flags); });
}

int64_t Socket_Send_Bytes(int32_t socket, const void* data, size_t size, bool without_waiting)
{
    const int flags = MSG_NOSIGNAL | (without_waiting ? MSG_DONTWAIT : 0);
    return Transfer([&] { return send(socket, data, size, flags); });
}

std::vector<uint32_t> Socket_Lookup_Host(const std::string& host)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // A failed lookup gives an empty list rather than an error.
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
    return Read_Resolver_Config("/etc/resolv.conf");
}
