#pragma once
// TLS over any byte transport. A channel never touches a socket: the bytes that arrive from the
// peer are handed in with Feed, the bytes to send are taken out with Take_Output, so the blocking
// socket layer and the server's Asio connections drive the same channel the same way. Nothing
// waits inside a channel; a record that has not fully arrived simply gives Want_More.
//
// Servers offer TLS 1.2 and 1.3 with forward-secret suites only. Clients verify the server's
// certificate chain (the system's trust store plus an optional CA file, or instead a pinned key),
// the host name or address they dialled, and the validity period; Failure() then says in words
// what was wrong.
//
// The platform's implementation lives in its folder: linux/ OpenSSL, client and server; windows/
// Schannel, client only (New_Tls_Server_Context exists on Linux alone).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class TqTls_Result {
    Done,       // the handshake is complete, or bytes were read
    Want_More,  // more bytes from the peer are needed first
    Closed,     // the peer ended the session
    Failed,     // see Failure()
};

class TqTls_Channel {
public:
    virtual ~TqTls_Channel() = default;

    // Bytes received from the peer, in any pieces.
    virtual void Feed(const uint8_t* data, size_t size) = 0;
    // Appends the bytes waiting to go to the peer to out and forgets them.
    virtual void Take_Output(std::string& out) = 0;
    virtual bool Has_Output() const = 0;

    virtual TqTls_Result Handshake() = 0;
    virtual bool Handshake_Done() const = 0;
    // Up to size bytes of the peer's data; got is how many (more than 0 only with Done).
    virtual TqTls_Result Read(void* buffer, size_t size, size_t& got) = 0;
    // Enciphers data for the peer (after the handshake); false when the session failed.
    virtual bool Write(const void* data, size_t size) = 0;
    // Says goodbye to the peer (the farewell is then in the output).
    virtual void Shutdown() = 0;

    // The protocol and suite, and for a client the certificate's subject, for the log.
    virtual std::string Peer_Description() const = 0;
    // Why the handshake or the session failed, in words.
    virtual const std::string& Failure() const = 0;
};

// What a client trusts and checks.
struct TqTls_Client_Options {
    // The name or dotted address the client dialled; the certificate must be for it.
    std::string Host;
    // PEM certificates trusted besides the system's store; empty for none.
    std::string Ca_File;
    // The SHA-256 of a DER SubjectPublicKeyInfo (32 bytes); empty for none. With a pin, the
    // certificate of the chain the server presents that has this key (its own, or a CA's) is the
    // only anchor: the chain must lead up to it, and neither the store nor Ca_File counts. Host
    // and dates are checked as without it.
    std::string Pin = {};
};

// The pins of the certificates of a PEM file, in the file's order; false with the problem in error
// when it cannot be read or holds none.
bool Tls_Chain_Pins(const std::string& certificate_file, std::vector<std::string>& pins, std::string& error);

// What a client says when a pinned server's chain does not hold the pinned key.
inline constexpr const char* Tls_Pin_Mismatch = "the server's key does not match the connection profile's pin";

// The server's certificate and key, loaded once and shared by every connection.
class TqTls_Server_Context {
public:
    virtual ~TqTls_Server_Context() = default;
    virtual std::unique_ptr<TqTls_Channel> New_Channel() = 0;
};

// Loads a PEM certificate chain and its private key; nothing with the problem in error.
std::shared_ptr<TqTls_Server_Context> New_Tls_Server_Context(const std::string& certificate_file,
                                                             const std::string& key_file, std::string& error);
// A client channel that starts its handshake at once; nothing with the problem in error (an
// unreadable CA file).
std::unique_ptr<TqTls_Channel> New_Tls_Client_Channel(const TqTls_Client_Options& options, std::string& error);

// The first byte of every TLS handshake record (a ClientHello comes first).
inline constexpr uint8_t Tls_Handshake_Byte = 0x16;
