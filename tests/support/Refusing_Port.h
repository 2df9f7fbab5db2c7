#pragma once
// A loopback port that refuses connections for as long as the object lives: a TCP socket bound to
// it that never listens. Held by the test, so no other program can start listening there meanwhile.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

class Refusing_Port {
public:
    Refusing_Port()
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~Refusing_Port()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    Refusing_Port(const Refusing_Port&) = delete;
    Refusing_Port& operator=(const Refusing_Port&) = delete;

    uint16_t Port() const { return port_; }

private:
    int fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    uint16_t port_ = 0;
};
