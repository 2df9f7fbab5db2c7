#pragma once
// The far end of a loopback TCP connection for socket tests: listens on 127.0.0.1 with a port
// chosen at run time, accepts one connection and lets the test send, receive and close on it with
// plain socket calls.

#include "support/Test_Sockets.h"

#include <cstdint>
#include <string>

class Loopback_Peer {
public:
    Loopback_Peer();
    ~Loopback_Peer();
    Loopback_Peer(const Loopback_Peer&) = delete;
    Loopback_Peer& operator=(const Loopback_Peer&) = delete;

    uint16_t Port() const { return port_; }
    // Accepts the next connection (waiting up to 5 seconds); false when none came.
    bool Accept();
    // Sends all of Bytes on the accepted connection.
    bool Send(const std::string& bytes);
    // Receives exactly Count bytes (waiting up to 5 seconds in all); what arrived before a failure.
    std::string Receive(size_t count);
    // Whatever arrives in one receive (waiting up to 5 seconds); empty when the connection ended.
    std::string Receive_Any();
    // Closes the accepted connection: with Reset the peer sees a connection reset instead of an
    // orderly end.
    void Close(bool reset = false);

private:
    Test_Socket listener_ = No_Test_Socket;
    Test_Socket connection_ = No_Test_Socket;
    uint16_t port_ = 0;
};
