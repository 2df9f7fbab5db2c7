// The tests' socket calls over POSIX sockets.

#include "support/Test_Sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

// The address is already in network order, so only the port is converted.
sockaddr_in Socket_Address(uint32_t address, uint16_t port)
{
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_port = htons(port);
    result.sin_addr.s_addr = address;
    return result;
}

// If getsockopt fails, value keeps -1.
int Int_Option(int socket, int level, int name)
{
    int value = -1;
    socklen_t length = sizeof value;
    getsockopt(socket, level, name, &value, &length);
    return value;
}

}  // namespace

uint32_t Test_Address(const std::string& dotted)
{
    in_addr address{};
    return inet_pton(AF_INET, dotted.c_str(), &address) == 1 ? address.s_addr : 0;
}

std::string Test_Address_Text(uint32_t address)
{
    char text[INET_ADDRSTRLEN] = {};
    in_addr value{address};
    return inet_ntop(AF_INET, &value, text, sizeof text) ? text : "";
}

Test_Socket Test_Bind(bool udp, const std::string& address, uint16_t& port, bool listen)
{
    // SOCK_CLOEXEC keeps the descriptor out of programs started by exec.
    const int fd = socket(AF_INET, (udp ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return No_Test_Socket;
    sockaddr_in local = Socket_Address(Test_Address(address), port);
    socklen_t length = sizeof local;
    // getsockname after bind reads back the port the system chose when port was 0. Any failing
    // step closes the descriptor and leaves port unchanged.
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 || (listen && ::listen(fd, 64) != 0) ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        close(fd);
        return No_Test_Socket;
    }
    port = ntohs(local.sin_port);
    return fd;
}

Test_Socket Test_Connect(const std::string& address, uint16_t port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in remote = Socket_Address(Test_Address(address), port);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0)
        return fd;
    if (fd >= 0)
        close(fd);
    return No_Test_Socket;
}

Test_Socket Test_Accept(Test_Socket listener)
{
    // Both address arguments are null because the peer's address is not needed.
    const int fd = accept4(int(listener), nullptr, nullptr, SOCK_CLOEXEC);
    return fd < 0 ? No_Test_Socket : fd;
}

int Test_Wait_Readable(const std::vector<Test_Socket>& sockets, int timeout_ms)
{
    std::vector<pollfd> entries;
    for (Test_Socket socket : sockets)
        entries.push_back({int(socket), POLLIN, 0});
    if (poll(entries.data(), entries.size(), timeout_ms) <= 0)
        return -1;
    // poll gives only a count, so the first entry with input, hang-up or error is returned. A
    // closed peer therefore counts as readable, and a receive then returns 0 or -1.
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].revents & (POLLIN | POLLHUP | POLLERR))
            return int(i);
    return -1;
}

int64_t Test_Send(Test_Socket socket, const void* data, size_t size)
{
    // MSG_NOSIGNAL makes a send to a closed peer return -1 instead of raising SIGPIPE.
    return send(int(socket), data, size, MSG_NOSIGNAL);
}

int64_t Test_Receive(Test_Socket socket, void* buffer, size_t size)
{
    return recv(int(socket), buffer, size, 0);
}

int64_t Test_Receive_From(Test_Socket socket, void* buffer, size_t size, uint32_t& address, uint16_t& port)
{
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t got = recvfrom(int(socket), buffer, size, 0, reinterpret_cast<sockaddr*>(&from), &length);
    // On failure, from stays zeroed, so address and port come back as 0.
    address = from.sin_addr.s_addr;
    port = ntohs(from.sin_port);
    return got;
}

int64_t Test_Send_To(Test_Socket socket, const void* data, size_t size, uint32_t address, uint16_t port)
{
    sockaddr_in to = Socket_Address(address, port);
    return sendto(int(socket), data, size, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

void Test_Close(Test_Socket socket, bool reset)
{
    if (socket < 0)
        return;
    if (reset) {
        // Lingering with a zero time makes close discard unsent data and send a reset instead of
        // the orderly close.
        linger option{1, 0};
        setsockopt(int(socket), SOL_SOCKET, SO_LINGER, &option, sizeof option);
    }
    close(int(socket));
}

void Test_Shut_Down(Test_Socket socket)
{
    shutdown(int(socket), SHUT_RDWR);
}

Test_Socket_Options Test_Read_Options(int32_t socket)
{
    Test_Socket_Options options;
    options.Non_Blocking = (fcntl(socket, F_GETFL) & O_NONBLOCK) != 0;
    options.No_Delay = Int_Option(socket, IPPROTO_TCP, TCP_NODELAY) != 0;
    options.Keep_Alive = Int_Option(socket, SOL_SOCKET, SO_KEEPALIVE) != 0;
    timeval limit{};
    socklen_t length = sizeof limit;
    if (getsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, &length) == 0)
        options.Receive_Time_Out_Ms = int(limit.tv_sec * 1000 + limit.tv_usec / 1000);
    options.Receive_Buffer = Int_Option(socket, SOL_SOCKET, SO_RCVBUF);
    return options;
}

std::vector<int32_t> Test_Connections_To(uint16_t port)
{
    std::vector<int32_t> sockets;
    // Each entry of /proc/self/fd names one open descriptor. getpeername fails for anything that
    // is not a connected socket, so only connected IPv4 sockets with that far port are kept.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::atoi(entry.path().filename().c_str());
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0 && peer.sin_family == AF_INET &&
            ntohs(peer.sin_port) == port)
            sockets.push_back(fd);
    }
    return sockets;
}

std::string Test_Local_Address(int32_t socket)
{
    sockaddr_in local{};
    socklen_t length = sizeof local;
    // If getsockname fails, local stays zeroed and the text is 0.0.0.0.
    getsockname(socket, reinterpret_cast<sockaddr*>(&local), &length);
    return Test_Address_Text(local.sin_addr.s_addr);
}

int64_t Test_Bytes_Waiting(int32_t socket)
{
    int waiting = 0;
    // FIONREAD gives the number of bytes queued for reading.
    return ioctl(socket, FIONREAD, &waiting) == 0 ? waiting : -1;
}

std::string Test_Reset_Unseen_Reason()
{
    // Empty because a receive on this platform sees the peer's reset.
    return std::string();
}
