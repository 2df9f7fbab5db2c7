#pragma once
// TLS on the socket layer's connections. Once Socket_Start_Tls has secured a connected socket,
// the socket layer's receives, sends, waits and closes on that handle go through its channel, so
// the protocols above keep their frames, waits and polling as they are. A socket waits "readable"
// only when data can be read or the session has ended: a record that arrives in pieces keeps the
// wait going and is never taken for a closed connection.

#include "net/TqTls_Channel.h"

#include <cstdint>
#include <string>

enum class TqTls_Start {
    Secure,
    // The peer closed without a word of TLS: a server that speaks only plain frames.
    Plain_Peer,
    // The handshake failed (an untrusted certificate, another host's, expired...): see the error.
    Refused,
};

// Runs the client handshake on a connected socket within timeout_ms. On anything but Secure the
// socket is closed and error says why.
TqTls_Start Socket_Start_Tls(int32_t& socket, const TqTls_Client_Options& options, int32_t timeout_ms,
                             std::string& error);
bool Socket_Is_Secure(int32_t socket);
// The protocol, suite and certificate of a secured socket; empty for a plain one.
std::string Socket_Tls_Description(int32_t socket);

// For the socket layer's own calls, which leave the outcome as the last socket error just as the
// plain calls do (Socket_System.h): whether the handle has a channel; a receive (0: the session
// ended; -1 with Would_Block: nothing yet); a send of everything; a read wait; and the farewell and
// forgetting as the socket closes.
bool Tls_Attached(int32_t socket);
int64_t Tls_Receive(int32_t socket, void* buffer, size_t size, bool peek);
int64_t Tls_Send(int32_t socket, const void* data, size_t size);
bool Tls_Wait_Readable(int32_t socket, int32_t timeout_ms);
void Tls_Detach(int32_t socket);
