#include "net/Scripted_Dns_Peer.h"

namespace {

constexpr int Query_Wait_Ms = 5000;

}  // namespace

Scripted_Dns_Peer::Scripted_Dns_Peer(std::vector<Reply> replies)
{
    socket_ = Test_Bind(true, "127.0.0.1", port_, false);
    if (socket_ != No_Test_Socket)
        thread_ = std::thread(&Scripted_Dns_Peer::Serve, this, std::move(replies));
}

Scripted_Dns_Peer::~Scripted_Dns_Peer()
{
    if (thread_.joinable())
        thread_.join();
    Test_Close(socket_);
}

void Scripted_Dns_Peer::Serve(std::vector<Reply> replies)
{
    if (Test_Wait_Readable({socket_}, Query_Wait_Ms) != 0)
        return;
    std::vector<uint8_t> query(512);
    uint32_t client = 0;
    uint16_t client_port = 0;
    const int64_t got = Test_Receive_From(socket_, query.data(), query.size(), client, client_port);
    if (got <= 0)
        return;
    query.resize(size_t(got));
    for (const Reply& reply : replies) {
        std::vector<uint8_t> bytes = reply(query);
        Test_Send_To(socket_, bytes.data(), bytes.size(), client, client_port);
    }
}
