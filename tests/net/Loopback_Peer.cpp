#include "net/Loopback_Peer.h"

#include "support/Test_Sockets.h"

namespace {

constexpr int Wait_Ms = 5000;

bool Readable(Test_Socket socket, int timeout_ms)
{
    // Test_Wait_Readable gives 0 when the socket became readable in time; any other result counts
    // as not readable.
    return Test_Wait_Readable({socket}, timeout_ms) == 0;
}

}  // namespace

Loopback_Peer::Loopback_Peer()
{
    listener_ = Test_Bind(false, "127.0.0.1", port_, true);
}

Loopback_Peer::~Loopback_Peer()
{
    Close();
    Test_Close(listener_);
}

bool Loopback_Peer::Accept()
{
    // Closing first means a second Accept drops the earlier connection instead of losing its
    // handle.
    Close();
    // A listener that failed to bind stays negative. Waiting first keeps Test_Accept from blocking
    // when no client ever connects.
    if (listener_ < 0 || !Readable(listener_, Wait_Ms))
        return false;
    connection_ = Test_Accept(listener_);
    return connection_ >= 0;
}

bool Loopback_Peer::Send(const std::string& bytes)
{
    size_t sent = 0;
    // A send may take only part of the bytes, so this loops on the remainder and stops with false
    // on a result of zero or less. With no connection the loop is skipped, and only an empty
    // string counts as sent.
    while (connection_ >= 0 && sent < bytes.size()) {
        int64_t part = Test_Send(connection_, bytes.data() + sent, bytes.size() - sent);
        if (part <= 0)
            return false;
        sent += size_t(part);
    }
    return sent == bytes.size();
}

std::string Loopback_Peer::Receive(size_t count)
{
    std::string bytes(count, '\0');
    size_t got = 0;
    // The loop ends on a time-out, an end of stream (0), an error, or once count bytes arrived;
    // the string is then cut to what arrived.
    while (connection_ >= 0 && got < count && Readable(connection_, Wait_Ms)) {
        int64_t part = Test_Receive(connection_, bytes.data() + got, count - got);
        if (part <= 0)
            break;
        got += size_t(part);
    }
    bytes.resize(got);
    return bytes;
}

std::string Loopback_Peer::Receive_Any()
{
    // One receive returns at most 65536 bytes; a time-out or an ended connection gives an empty
    // string.
    std::string bytes(65536, '\0');
    const bool readable = connection_ >= 0 && Readable(connection_, Wait_Ms);
    const int64_t part = readable ? Test_Receive(connection_, bytes.data(), bytes.size()) : 0;
    bytes.resize(part > 0 ? size_t(part) : 0);
    return bytes;
}

void Loopback_Peer::Close(bool reset)
{
    // Closing before Accept or closing twice does nothing.
    if (connection_ < 0)
        return;
    Test_Close(connection_, reset);
    connection_ = No_Test_Socket;
}
