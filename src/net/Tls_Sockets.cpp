// The secured sockets of the socket layer: a registry from handle to channel, the data already
// deciphered but not yet asked for, and the pulls that move what the socket holds (never waiting)
// through the channel.

#include "net/Tls_Sockets.h"

#include "net/Socket_System.h"
#include "net/Sockets.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {

// The most one pull takes from the socket, which bounds what waits deciphered.
constexpr size_t Pull_Bytes = 65536;
constexpr size_t Read_Bytes = 16384;
// A send that the peer does not take for this long fails.
constexpr int Send_Wait_Ms = 10000;

using Steady = std::chrono::steady_clock;

struct Tls_Socket {
    std::mutex Mutex;
    std::unique_ptr<TqTls_Channel> Channel;
    // Deciphered data not yet received by the caller, from Taken on.
    std::string Plain;
    size_t Taken = 0;
    // The peer ended the session, or it failed.
    bool Ended = false;

    size_t Available() const { return Plain.size() - Taken; }
};

std::mutex Registry_Mutex;
std::unordered_map<int32_t, std::shared_ptr<Tls_Socket>> Registry;
// Lets plain sockets skip the lock.
std::atomic<size_t> Secured_Count{0};

std::shared_ptr<Tls_Socket> Find(int32_t socket)
{
    if (Secured_Count.load(std::memory_order_relaxed) == 0)
        return nullptr;
    std::lock_guard lock(Registry_Mutex);
    auto found = Registry.find(socket);
    return found == Registry.end() ? nullptr : found->second;
}

int32_t Ms_Left(Steady::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()).count();
    return left > 0 ? int32_t(left) : 0;
}

bool Would_Block()
{
    return Socket_Last_Error() == Socket_Error::Would_Block;
}

bool Send_All(int32_t socket, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        const int64_t result = Socket_Send_Bytes(socket, bytes.data() + sent, bytes.size() - sent, false);
        if (result > 0) {
            sent += size_t(result);
            continue;
        }
        if (result < 0 && Would_Block() && Socket_Ready(socket, false, Send_Wait_Ms))
            continue;
        return false;
    }
    return true;
}

bool Flush(int32_t socket, TqTls_Channel& channel)
{
    std::string out;
    channel.Take_Output(out);
    return out.empty() || Send_All(socket, out);
}

// Deciphers what the channel holds; with the mutex held.
void Drain(int32_t socket, Tls_Socket& secured)
{
    if (secured.Taken == secured.Plain.size()) {
        secured.Plain.clear();
        secured.Taken = 0;
    }
    char buffer[Read_Bytes];
    for (;;) {
        size_t got = 0;
        const TqTls_Result state = secured.Channel->Read(buffer, sizeof buffer, got);
        if (state == TqTls_Result::Done) {
            secured.Plain.append(buffer, got);
            continue;
        }
        if (state != TqTls_Result::Want_More)
            secured.Ended = true;
        break;
    }
    // Reading may have to answer (a key update).
    if (!Flush(socket, *secured.Channel))
        secured.Ended = true;
}

// Takes what the socket has without waiting; with the mutex held.
void Pull(int32_t socket, Tls_Socket& secured)
{
    uint8_t buffer[Pull_Bytes];
    const int64_t got = Socket_Receive_Bytes(socket, buffer, sizeof buffer, false, true);
    if (got > 0)
        secured.Channel->Feed(buffer, size_t(got));
    else if (got == 0 || !Would_Block())
        secured.Ended = true;
    Drain(socket, secured);
}

// Pull deciphers everything that came, so only what it left counts.
bool Ready(const Tls_Socket& secured)
{
    return secured.Available() > 0 || secured.Ended;
}

void Close_With(int32_t& socket, std::string& error, const std::string& reason)
{
    error = reason;
    Socket_Close(socket, false);
}

}  // namespace

TqTls_Start Socket_Start_Tls(int32_t& socket, const TqTls_Client_Options& options, int32_t timeout_ms,
                             std::string& error)
{
    std::unique_ptr<TqTls_Channel> channel = New_Tls_Client_Channel(options, error);
    if (!channel || socket <= 0) {
        Socket_Close(socket, false);
        return TqTls_Start::Refused;
    }
    const Steady::time_point deadline = Steady::now() + std::chrono::milliseconds(timeout_ms);
    bool heard = false;
    for (;;) {
        const TqTls_Result state = channel->Handshake();
        if (!Flush(socket, *channel)) {
            Close_With(socket, error, "the connection was lost during the TLS handshake");
            return TqTls_Start::Refused;
        }
        if (state == TqTls_Result::Done)
            break;
        if (state != TqTls_Result::Want_More) {
            Close_With(socket, error, channel->Failure().empty() ? "the server ended the TLS handshake"
                                                                 : channel->Failure());
            return TqTls_Start::Refused;
        }
        if (!Socket_Ready(socket, true, Ms_Left(deadline))) {
            Close_With(socket, error, "the server did not complete the TLS handshake");
            return TqTls_Start::Refused;
        }
        uint8_t buffer[Pull_Bytes];
        const int64_t got = Socket_Receive_Bytes(socket, buffer, sizeof buffer, false, true);
        if (got < 0 && Would_Block())
            continue;
        // A server of plain frames closes at the sight of a ClientHello, or answers no TLS record.
        if (!heard && (got <= 0 || (buffer[0] != Tls_Handshake_Byte && buffer[0] != 0x15))) {
            Close_With(socket, error, "the server does not speak TLS");
            return TqTls_Start::Plain_Peer;
        }
        if (got <= 0) {
            Close_With(socket, error, "the server ended the connection during the TLS handshake");
            return TqTls_Start::Refused;
        }
        heard = true;
        channel->Feed(buffer, size_t(got));
    }
    auto secured = std::make_shared<Tls_Socket>();
    secured->Channel = std::move(channel);
    std::lock_guard lock(Registry_Mutex);
    Registry[socket] = std::move(secured);
    Secured_Count = Registry.size();
    return TqTls_Start::Secure;
}

bool Socket_Is_Secure(int32_t socket)
{
    return socket > 0 && Find(socket) != nullptr;
}

std::string Socket_Tls_Description(int32_t socket)
{
    auto secured = socket > 0 ? Find(socket) : nullptr;
    if (!secured)
        return std::string();
    std::lock_guard lock(secured->Mutex);
    return secured->Channel->Peer_Description();
}

bool Tls_Attached(int32_t socket)
{
    return Find(socket) != nullptr;
}

int64_t Tls_Receive(int32_t socket, void* buffer, size_t size, bool peek)
{
    auto secured = Find(socket);
    if (!secured)
        return Socket_Receive_Bytes(socket, buffer, size, peek, false);
    std::lock_guard lock(secured->Mutex);
    if (!Ready(*secured))
        Pull(socket, *secured);
    const size_t count = std::min(size, secured->Available());
    if (count > 0) {
        std::memcpy(buffer, secured->Plain.data() + secured->Taken, count);
        if (!peek)
            secured->Taken += count;
        Set_Socket_Last_Error(Socket_Error::None);
        return int64_t(count);
    }
    if (secured->Ended) {
        Set_Socket_Last_Error(Socket_Error::None);
        return 0;
    }
    Set_Socket_Last_Error(Socket_Error::Would_Block);
    return -1;
}

int64_t Tls_Send(int32_t socket, const void* data, size_t size)
{
    auto secured = Find(socket);
    if (!secured)
        return Socket_Send_Bytes(socket, data, size, false);
    std::lock_guard lock(secured->Mutex);
    if (secured->Ended || !secured->Channel->Write(data, size) || !Flush(socket, *secured->Channel)) {
        secured->Ended = true;
        Set_Socket_Last_Error(Socket_Error::Failed);
        return -1;
    }
    return int64_t(size);
}

bool Tls_Wait_Readable(int32_t socket, int32_t timeout_ms)
{
    auto secured = Find(socket);
    if (!secured)
        return Socket_Ready(socket, true, timeout_ms);
    const Steady::time_point deadline = Steady::now() + std::chrono::milliseconds(std::max(timeout_ms, int32_t(0)));
    for (;;) {
        {
            std::lock_guard lock(secured->Mutex);
            if (Ready(*secured))
                return true;
        }
        const int32_t left = Ms_Left(deadline);
        if (!Socket_Ready(socket, true, left))
            return false;
        {
            std::lock_guard lock(secured->Mutex);
            Pull(socket, *secured);
            if (secured->Available() > 0 || secured->Ended)
                return true;
        }
        // Only part of a record came: wait on for the rest within the time.
        if (left == 0)
            return false;
    }
}

void Tls_Detach(int32_t socket)
{
    std::shared_ptr<Tls_Socket> secured;
    {
        std::lock_guard lock(Registry_Mutex);
        auto found = Registry.find(socket);
        if (found == Registry.end())
            return;
        secured = std::move(found->second);
        Registry.erase(found);
        Secured_Count = Registry.size();
    }
    std::lock_guard lock(secured->Mutex);
    // Said even after the peer's end: a session ended without it cannot be resumed.
    secured->Channel->Shutdown();
    std::string out;
    secured->Channel->Take_Output(out);
    // The farewell goes only if the socket takes it at once.
    if (!out.empty() && !secured->Ended)
        Socket_Send_Bytes(socket, out.data(), out.size(), true);
}
