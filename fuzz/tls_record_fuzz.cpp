// Arbitrary bytes as what a peer sends before and during a TLS handshake, in pieces of the size the
// first byte picks: as a client's first flight to a server connection's TLS layer (which must stay
// inside the room it is given and end cleanly), and as a server's answer read by the socket
// layer's client handshake over a real socket (which must refuse or name a plain peer, never hang
// or claim a secure connection).

#include "net/Sockets.h"
#include "net/Tls_Authority.h"
#include "net/Tls_Sockets.h"
#include "server/wire/TqServer_Tls.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr size_t Room = 4096;

std::shared_ptr<TqTls_Server_Context> Server_Context()
{
    static const std::shared_ptr<TqTls_Server_Context> context = [] {
        const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                             ("tls_record_fuzz_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        const auto file = [&](const char* name) { return (folder / name).string(); };
        std::string error;
        if (!Make_Tls_Authority({"fuzz CA", {}, -3600, 86400}, file("ca.key"), file("ca.crt"), error) ||
            !Issue_Tls_Certificate(file("ca.key"), file("ca.crt"), {"fuzz", {"127.0.0.1"}, -3600, 86400},
                                   file("server.key"), file("server.crt"), error))
            std::abort();
        auto made = New_Tls_Server_Context(file("server.crt"), file("server.key"), error);
        std::filesystem::remove_all(folder);
        return made;
    }();
    return context;
}

void Server_Side(const uint8_t* data, size_t size, size_t piece)
{
    TqServer_Tls tls(Server_Context()->New_Channel());
    uint8_t room[Room];
    std::string reason;
    for (size_t at = 0; at < size; at += piece) {
        size_t got = 0;
        const bool open = tls.Take_In(data + at, std::min(piece, size - at), room, sizeof room, got, reason);
        if (got > sizeof room)
            std::abort();
        tls.Encipher({});
        tls.Written();
        if (!open)
            return;
    }
}

void Client_Side(const uint8_t* data, size_t size)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    // The whole answer is there before the client starts, then the peer hangs up.
    const bool sent = size == 0 || send(ends[1], data, size, MSG_NOSIGNAL) == ssize_t(size);
    close(ends[1]);
    int32_t socket = ends[0];
    std::string error;
    if (sent && Socket_Start_Tls(socket, {"127.0.0.1", ""}, 1000, error) == TqTls_Start::Secure)
        std::abort();
    if (socket > 0)
        Socket_Close(socket, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t piece = size_t(data[0]) + 1;
    Server_Side(data + 1, size - 1, piece);
    Client_Side(data + 1, size - 1);
    return 0;
}
