#include "net/Loopback_Peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int Wait_Ms = 5000;

sockaddr_in Loopback(uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

bool Readable(int fd, int timeout_ms)
{
    pollfd entry{fd, POLLIN, 0};
    return poll(&entry, 1, timeout_ms) > 0;
}

}  // namespace

Loopback_Peer::Loopback_Peer()
{
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    port_ = ntohs(address.sin_port);
}

Loopback_Peer::~Loopback_Peer()
{
    Close();
    if (listener_ >= 0)
        close(listener_);
}

bool Loopback_Peer::Accept()
{
    Close();
    if (listener_ < 0 || !Readable(listener_, Wait_Ms))
        return false;
    connection_ = accept(listener_, nullptr, nullptr);
    return connection_ >= 0;
}

bool Loopback_Peer::Send(const std::string& bytes)
{
    size_t sent = 0;
    while (connection_ >= 0 && sent < bytes.size()) {
        ssize_t part = send(connection_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (part <= 0)
            return false;
        sent += size_t(part);
    }
    return sent == bytes.size();
}

std::string Loopback_Peer::Receive(size_t count)
{
    std::string bytes(count, '\0');
    size_t got = 0;
    while (connection_ >= 0 && got < count && Readable(connection_, Wait_Ms)) {
        ssize_t part = recv(connection_, bytes.data() + got, count - got, 0);
        if (part <= 0)
            break;
        got += size_t(part);
    }
    bytes.resize(got);
    return bytes;
}

std::string Loopback_Peer::Receive_Any()
{
    std::string bytes(65536, '\0');
    const bool readable = connection_ >= 0 && Readable(connection_, Wait_Ms);
    const ssize_t part = readable ? recv(connection_, bytes.data(), bytes.size(), 0) : 0;
    bytes.resize(part > 0 ? size_t(part) : 0);
    return bytes;
}

void Loopback_Peer::Close(bool reset)
{
    if (connection_ < 0)
        return;
    if (reset) {
        linger option{1, 0};
        setsockopt(connection_, SOL_SOCKET, SO_LINGER, &option, sizeof option);
    }
    close(connection_);
    connection_ = -1;
}
