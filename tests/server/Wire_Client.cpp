#include "server/Wire_Client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

Wire_Client::Wire_Client(uint16_t port, const char* from_address)
{
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Binding before connect picks the source address. An unparsable address or a failed bind
    // closes the socket.
    if (fd_ >= 0 && from_address) {
        sockaddr_in from{};
        from.sin_family = AF_INET;
        if (inet_pton(AF_INET, from_address, &from.sin_addr) != 1 ||
            bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof(from)) != 0)
            Close();
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
        Close();
    // Small writes go out at once instead of being held back to be coalesced.
    const int on = 1;
    if (fd_ >= 0)
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
}

Wire_Client::~Wire_Client() { Close(); }

void Wire_Client::Close()
{
    if (fd_ >= 0)
        close(fd_);
    // Resetting fd_ makes a second Close, such as the destructor's after an explicit one, do
    // nothing.
    fd_ = -1;
}

bool Wire_Client::Send(std::string_view bytes)
{
    while (fd_ >= 0 && !bytes.empty()) {
        // With MSG_NOSIGNAL, a closed peer gives an error result instead of SIGPIPE ending the
        // test process.
        const ssize_t sent = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        // Partial sends loop with the rest of the bytes. A result of 0 or -1 gives false.
        if (sent <= 0)
            return false;
        bytes.remove_prefix(size_t(sent));
    }
    return fd_ >= 0;
}

bool Wire_Client::Wait_Readable(std::chrono::steady_clock::time_point until)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    // A deadline already passed returns false without polling.
    if (left.count() < 0)
        return false;
    pollfd p{fd_, POLLIN, 0};
    return poll(&p, 1, int(left.count())) > 0;
}

std::string Wire_Client::Read(size_t count, std::chrono::milliseconds timeout)
{
    std::string data;
    const auto until = std::chrono::steady_clock::now() + timeout;
    char buffer[65536];
    while (fd_ >= 0 && data.size() < count && Wait_Readable(until)) {
        // Asks for no more than is still missing, so bytes past count stay in the socket.
        const ssize_t got = recv(fd_, buffer, std::min(sizeof(buffer), count - data.size()), 0);
        if (got <= 0)
            break;
        data.append(buffer, size_t(got));
    }
    return data;
}

bool Wire_Client::Closed_By_Peer(std::chrono::milliseconds timeout)
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    char byte = 0;
    // Readable followed by a recv of 0 or less means end of stream or reset. If a byte had
    // arrived, it is consumed and the result is false.
    return fd_ >= 0 && Wait_Readable(until) && recv(fd_, &byte, 1, 0) <= 0;
}
