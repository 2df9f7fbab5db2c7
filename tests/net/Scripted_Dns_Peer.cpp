#include "net/Scripted_Dns_Peer.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int Query_Wait_Ms = 5000;

}  // namespace

Scripted_Dns_Peer::Scripted_Dns_Peer(std::vector<Reply> replies)
{
    socket_ = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socket_ < 0 || bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    port_ = ntohs(address.sin_port);
    thread_ = std::thread(&Scripted_Dns_Peer::Serve, this, std::move(replies));
}

Scripted_Dns_Peer::~Scripted_Dns_Peer()
{
    if (thread_.joinable())
        thread_.join();
    if (socket_ >= 0)
        close(socket_);
}

void Scripted_Dns_Peer::Serve(std::vector<Reply> replies)
{
    pollfd entry{socket_, POLLIN, 0};
    if (poll(&entry, 1, Query_Wait_Ms) <= 0)
        return;
    std::vector<uint8_t> query(512);
    sockaddr_in client{};
    socklen_t length = sizeof client;
    ssize_t got = recvfrom(socket_, query.data(), query.size(), 0, reinterpret_cast<sockaddr*>(&client), &length);
    if (got <= 0)
        return;
    query.resize(size_t(got));
    for (const Reply& reply : replies) {
        std::vector<uint8_t> bytes = reply(query);
        sendto(socket_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&client), length);
    }
}
