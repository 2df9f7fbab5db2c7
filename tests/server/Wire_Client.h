#pragma once
// A blocking TCP client on loopback for the server's tests: raw bytes in and out, every read with
// a time limit, so a test never hangs on a server that stays silent.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

class Wire_Client {
public:
    // From another loopback address (127.0.0.2, ...) when given.
    explicit Wire_Client(uint16_t port, const char* from_address = nullptr);
    ~Wire_Client();
    Wire_Client(const Wire_Client&) = delete;
    Wire_Client& operator=(const Wire_Client&) = delete;

    bool Send(std::string_view bytes);
    // Exactly `count` bytes, or fewer when the peer closed or the time ran out.
    std::string Read(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // True when the peer closed (or reset) the connection within the time, with nothing to read.
    bool Closed_By_Peer(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    void Close();

private:
    // Waits for something to read; false when the time ran out.
    bool Wait_Readable(std::chrono::steady_clock::time_point until);

    int fd_ = -1;
};
