#pragma once
// One connection accepted by the scripted peer, with plain socket calls: what the peer's scripts use
// to answer the client. Sends are serialised, so a test may push a frame on a login connection
// while the peer's own thread answers keep-alive questions on it.

#include "support/Test_Sockets.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class Peer_Link {
public:
    explicit Peer_Link(Test_Socket socket);
    ~Peer_Link();
    Peer_Link(const Peer_Link&) = delete;
    Peer_Link& operator=(const Peer_Link&) = delete;

    bool Send(std::string_view bytes);
    // Exactly count bytes within timeout_ms in all; what arrived (less when the time ran out or the
    // connection closed).
    std::string Receive(size_t count, int timeout_ms = 5000);
    // 4-byte words until the connection closes or nothing comes within timeout_ms.
    std::vector<std::string> Drain_Words(int timeout_ms);
    // Waits until the client closes the connection (true) or timeout_ms passes.
    bool Wait_Closed(int timeout_ms);
    // Closes; with Reset the client sees a connection reset.
    void Close(bool reset = false);
    // Wakes a receive that blocks on the connection (used when the peer stops).
    void Shut_Down();
    bool Open() const { return fd_.load() >= 0; }
    // The client closed the connection (a receive found its end).
    bool Ended() const { return ended_.load(); }

private:
    std::atomic<Test_Socket> fd_;
    std::atomic<bool> ended_{false};
    std::mutex send_lock_;
};
