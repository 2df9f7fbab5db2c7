#pragma once
// Our socket and the raw far end of one loopback TCP connection, for the benchmarks that move bytes
// over loopback beside a plain floor.

#include "net/Sockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

class Loopback_Pair {
public:
    Loopback_Pair()
    {
        int listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener, 1);
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        ours = Socket_Connect("127.0.0.1", ntohs(address.sin_port), false, "");
        theirs = accept(listener, nullptr, nullptr);
        close(listener);
    }
    ~Loopback_Pair()
    {
        Socket_Close(ours, false);
        close(theirs);
    }
    Loopback_Pair(const Loopback_Pair&) = delete;
    Loopback_Pair& operator=(const Loopback_Pair&) = delete;

    int32_t ours = -1;
    int theirs = -1;
};
