#pragma once
// A UDP "DNS server" on 127.0.0.1 that answers the first query it receives with a scripted series
// of datagrams, each made from the query's bytes; for testing what the client accepts as its answer.

#include "support/Test_Sockets.h"

#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

class Scripted_Dns_Peer {
public:
    using Reply = std::function<std::vector<uint8_t>(const std::vector<uint8_t>& query)>;

    explicit Scripted_Dns_Peer(std::vector<Reply> replies);
    ~Scripted_Dns_Peer();
    Scripted_Dns_Peer(const Scripted_Dns_Peer&) = delete;
    Scripted_Dns_Peer& operator=(const Scripted_Dns_Peer&) = delete;

    uint16_t Port() const { return port_; }

private:
    void Serve(std::vector<Reply> replies);

    Test_Socket socket_ = No_Test_Socket;
    uint16_t port_ = 0;
    std::thread thread_;
};
