// Opening a connection to the server: TCP, then TLS verified as Wire_Security says, or against the
// profile's pin when the profile holds one. A refusal is published as a "DB ERROR" line naming the
// reason; only LegacyWire lets a server that does not speak TLS be spoken to in plain frames, and
// the status line then says so. Such a server is remembered for the rest of the process, so its
// next connections go plain at once.

#include "client/TqDB_Client.h"

#include "client/Wire_Security.h"
#include "net/Sockets.h"
#include "net/Tls_Sockets.h"
#include "platform/Log.h"
#include "platform/Unicode.h"

#include <mutex>
#include <set>

namespace {

constexpr int32_t Handshake_Wait_Ms = 10000;

std::mutex Plain_Servers_Lock;
std::set<std::string> Plain_Servers;

bool Known_Plain(const std::string& server)
{
    std::lock_guard lock(Plain_Servers_Lock);
    return Plain_Servers.count(server) > 0;
}

void Remember_Plain(const std::string& server)
{
    std::lock_guard lock(Plain_Servers_Lock);
    Plain_Servers.insert(server);
}

}  // namespace

int32_t TqDB_Client::Open_Connection(uint16_t Port, bool Report)
{
    const std::string ip = IP_Address();
    const auto connect = [&] {
        int32_t connected = Socket_Connect(ip, Port, false, rt_Bind_NIC_IP);
        if (connected > 0 && rt_Send_At_Once)
            Socket_Send_At_Once(connected);
        return connected;
    };
    int32_t socket = connect();
    if (socket <= 0)
        return -1;
    const TqWire_Security security = Wire_Security();
    const std::string server = ip + ":" + std::to_string(Port);
    const auto plain = [&](int32_t plain_socket) {
        if (plain_socket > 0 && Report)
            Post_Status(u"Plain connection to " + Utf8_To_Wide(ip) + u" without TLS (LegacyWire)");
        return plain_socket;
    };
    if (security.Legacy_Wire && Known_Plain(server))
        return plain(socket);
    std::string error;
    const TqTls_Start start =
        Socket_Start_Tls(socket, {Host_Name(), security.Ca_File, Profile_Tls_Pin}, Handshake_Wait_Ms, error);
    if (start == TqTls_Start::Secure)
        return socket;
    if (start == TqTls_Start::Plain_Peer && security.Legacy_Wire) {
        Remember_Plain(server);
        return plain(connect());
    }
    const std::u16string text =
        u"Cannot connect securely to " + Utf8_To_Wide(Host_Name()) + u": " + Utf8_To_Wide(error);
    if (Report) {
        Publish_Error(text);
        Error_Msg_Already_Published = true;
    } else {
        Write_Log(u"DB ERROR: " + text);
    }
    return -1;
}

std::string TqDB_Client::Host_Name() const
{
    std::lock_guard lock(IP_Lock);
    return Dialled_Name.empty() ? IP : Dialled_Name;
}
