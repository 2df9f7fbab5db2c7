#pragma once
// A loopback port that refuses connections for as long as the object lives: a TCP socket bound to
// it that never listens. Held by the test, so no other program can start listening there meanwhile.

#include "support/Test_Sockets.h"

#include <cstdint>

class Refusing_Port {
public:
    Refusing_Port() : socket_(Test_Bind(false, "127.0.0.1", port_, false)) {}
    ~Refusing_Port() { Test_Close(socket_); }
    Refusing_Port(const Refusing_Port&) = delete;
    Refusing_Port& operator=(const Refusing_Port&) = delete;

    uint16_t Port() const { return port_; }

private:
    uint16_t port_ = 0;
    Test_Socket socket_;
};
