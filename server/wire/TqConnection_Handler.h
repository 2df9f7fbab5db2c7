#pragma once
// What a connection does with its bytes once its first word chose the protocol: the request
// frame, the login connection, or a large-file transfer. Handlers run on the network thread only.

#include <cstddef>
#include <cstdint>

class TqServer_Connection;

class TqConnection_Handler {
public:
    explicit TqConnection_Handler(TqServer_Connection& connection) : connection_(connection) {}
    virtual ~TqConnection_Handler() = default;
    TqConnection_Handler(const TqConnection_Handler&) = delete;
    TqConnection_Handler& operator=(const TqConnection_Handler&) = delete;

    // Takes what it can of the received bytes and gives how many it used; 0 means it needs more.
    // It is called again while it uses bytes and bytes remain.
    virtual size_t Consume(const uint8_t* data, size_t size) = 0;
    // The connection closed (by either side); the last call.
    virtual void On_Close() {}
    // The server is shutting down: by default the connection just closes.
    virtual void On_Shutdown();

protected:
    TqServer_Connection& connection_;
};
