// The socket layer over the platform's socket calls (Socket_System.h): settings, connecting with a
// bounded wait, waiting with message pumping, receives and sends with error screening, address
// texts, the machine's DNS servers and the cached host resolution. Receives and sends on a secured
// socket go through its TLS channel (Tls_Sockets.cpp).

#include "net/Sockets.h"

#include "net/Name_Cache.h"
#include "net/Socket_System.h"
#include "net/TDnsQuery.h"
#include "net/Tls_Sockets.h"

#include <charconv>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

// Defaults: no-delay on, so keep-alive off, and time-outs on.
std::atomic<bool> Socket_NoDelay{true};
std::atomic<bool> Socket_TimeOuts{true};
std::atomic<bool> DNS_Over_TCP{false};
std::atomic<uint16_t> DNS_Port{53};

namespace {

constexpr uint8_t Connect_Wait_Seconds = 2;
constexpr int32_t Socket_Time_Out_Ms = 10000;
constexpr int32_t Socket_Buffer_Size = 262140;
// Seconds of lingering in a graceful close; an abortive close turns lingering off.
constexpr int32_t Graceful_Linger_Seconds = 320;
constexpr int32_t Max_Text_Receive = 8192;
// A wait of this many seconds or more does not wait at all.
constexpr uint8_t No_Wait = 241;
// Longest resolver configuration read.
constexpr std::streamsize Max_Config_Size = 65536;

// Atomic so the pump can be installed while another thread waits; each round of Socket_Wait loads
// it once.
std::atomic<Socket_Message_Pump> Message_Pump{nullptr};

// Guards Config_Path, which can be set while resolution reads it.
std::mutex Config_Path_Mutex;
std::string Config_Path;

// A secured socket is readable when deciphered data (or the session's end) is there.
bool Ready(int32_t socket, bool for_read, int32_t timeout_ms)
{
    // Readiness for writing is the raw socket's, even on a secured socket.
    if (for_read && Tls_Attached(socket))
        return Tls_Wait_Readable(socket, timeout_ms);
    return Socket_Ready(socket, for_read, timeout_ms);
}

bool Is_Dotted_Number(const std::string& host)
{
    // Only digits and dots are checked, so "1.2.3" or "999" pass here and come back unresolved.
    return host.find_first_not_of("0123456789.") == std::string::npos;
}

// The first address the machine's first DNS server gives for Host, 0 when none.
uint32_t Ask_DNS_Server(const std::string& host)
{
    // Only the first server is asked; when none is configured or readable the result is 0.
    std::string server = Get_DNS_Servers(true);
    if (server.empty())
        return 0;
    TDnsQuery query;
    query.Addr = server;
    query.Port = DNS_Port;
    query.ALookup(host);
    // GetAddress gives 0 past the A records, so this takes the first nonzero address and skips an
    // answer of 0.0.0.0.
    for (int32_t i = 0; i < TDnsQuery::Max_Answers; ++i)
        if (uint32_t address = query.GetAddress(i))
            return address;
    return 0;
}

bool Is_Nameserver_Line(const std::string& line, std::string& address)
{
    std::istringstream words(line);
    std::string keyword;
    uint32_t ignored = 0;
    // The keyword must be exactly lowercase "nameserver", followed by a strict dotted address;
    // words after it are ignored, and Address may be overwritten by a line that fails.
    return words >> keyword >> address && keyword == "nameserver" && Parse_Dotted_Address(address, ignored);
}

std::string Joined(const std::vector<std::string>& items, bool only_first)
{
    std::string list;
    for (const std::string& item : items) {
        // Items are separated by CRLF, with none at the end; an empty list gives "".
        list += (list.empty() ? "" : "\r\n") + item;
        if (only_first)
            break;
    }
    return list;
}

}  // namespace

void Set_Socket_Message_Pump(Socket_Message_Pump pump)
{
    Message_Pump = pump;
}

// Connecting ---------------------------------------------------------------------------------

int32_t Socket_Connect(const std::string& host, int32_t port, bool udp, const std::string& bind_ip)
{
    uint32_t address = 0;
    // Only dotted addresses are taken, never names, so callers resolve first.
    if (port <= 0 || port > 65535 || host.empty() || !Parse_Dotted_Address(host, address))
        return -1;
    int32_t socket = Socket_Open(udp);
    // Socket_Open gives -1 on failure; 0 is also taken as no socket.
    if (socket <= 0)
        return -1;
    // Applies to TCP only, with keep-alive set to the opposite of no-delay.
    if (!udp)
        Socket_Set_No_Delay_And_Keep_Alive(socket, Socket_NoDelay, !Socket_NoDelay);
    if (Socket_TimeOuts)
        Socket_Set_Time_Outs(socket, Socket_Time_Out_Ms);
    // Non-blocking, so the connect returns at once and the wait below bounds it; on failure
    // Socket_Set_Blocking has already closed the socket.
    if (!Socket_Set_Blocking(socket, false))
        return -1;
    uint32_t local = 0;
    if (!bind_ip.empty() && (!Parse_Dotted_Address(bind_ip, local) || !Socket_Bind(socket, local))) {
        Socket_Close(socket, false);
        return -1;
    }
    if (!Socket_Start_Connect(socket, address, uint16_t(port))) {
        Socket_Close(socket, false);
        return -1;
    }
    // Ready also means "the attempt failed" here, so the outcome is read back.
    if (!Socket_Wait(socket, Connect_Wait_Seconds, false, false) || !Socket_Connected(socket) ||
        !Socket_Set_Blocking(socket, true)) {
        Socket_Close(socket, false);
        return -1;
    }
    return socket;
}

void Socket_Close(int32_t& socket, bool graceful)
{
    // Handles below 1 count as already closed, so a second close does nothing.
    if (socket < 1)
        return;
    // A graceful close waits up to 320 s for unsent data; otherwise lingering is off.
    Socket_Set_Linger(socket, graceful, graceful ? Graceful_Linger_Seconds : 0);
    // The TLS channel is dropped before the handle is released.
    Tls_Detach(socket);
    Socket_Release(socket);
    socket = -1;
}

bool Socket_Set_Blocking(int32_t& socket, bool blocking)
{
    if (socket <= 0)
        return false;
    // A socket whose mode cannot be set is closed, so the caller's variable shows -1.
    if (!Socket_Set_Non_Blocking(socket, !blocking)) {
        Socket_Close(socket, false);
        return false;
    }
    return true;
}

bool Socket_Send_At_Once(int32_t socket)
{
    return socket > 0 && Socket_Set_No_Delay(socket);
}

bool Socket_Set_Buffers(int32_t& socket)
{
    if (socket < 1)
        return false;
    if (!Socket_Set_Buffer_Sizes(socket, Socket_Buffer_Size)) {
        Socket_Close(socket, false);
        return false;
    }
    return true;
}

// Waiting, receiving, sending ----------------------------------------------------------------

bool Socket_Wait(int32_t& socket, uint8_t timeout, bool app_pm, bool for_read)
{
    if (socket <= 0)
        return false;
    // For example, 241 or 255 returns true at once without looking at the socket.
    if (timeout >= No_Wait)
        return true;
    // Without the pump this is a single wait: a timeout of 5 gives 5,000 ms.
    if (timeout == 0 || !app_pm)
        return Ready(socket, for_read, timeout * 1000);
    for (uint8_t second = 0; second < timeout; ++second) {
        if (Ready(socket, for_read, 1000))
            return true;
        // Runs only after a second that found nothing; a timeout of 3 makes at most three checks
        // and three pumps.
        if (Socket_Message_Pump pump = Message_Pump)
            pump();
        // A variable found at 0 or below after the pump ends the wait with false.
        if (socket <= 0)
            return false;
    }
    return false;
}

bool Socket_Wait_Ms(int32_t& socket, int32_t timeout_ms, bool for_read)
{
    // A negative limit polls once, like 0.
    return socket > 0 && Ready(socket, for_read, timeout_ms > 0 ? timeout_ms : 0);
}

void Socket_Check_Error(int32_t& socket)
{
    // None, Would_Block and No_Buffers leave the socket open.
    if (Socket_Last_Error() == Socket_Error::Failed)
        Socket_Close(socket, false);
}

int32_t Socket_Receive(int32_t& socket, void* buffer, int32_t size, bool peek, uint8_t timeout)
{
    if (socket <= 0 || size <= 0 || !Socket_Wait(socket, timeout, false, true))
        return 0;
    const int64_t result = Tls_Receive(socket, buffer, size_t(size), peek);
    // Any short result (-1, 0 or a partial receive) screens the last error, and only Failed closes
    // the socket.
    if (result < size)
        Socket_Check_Error(socket);
    return int32_t(result);
}

bool Socket_Receive_Exact(int32_t& socket, void* buffer, int32_t size, bool peek, uint8_t timeout)
{
    // A shorter receive counts as failure; whatever did arrive stays in Buffer.
    return Socket_Receive(socket, buffer, size, peek, timeout) == size;
}

bool Socket_Send(int32_t& socket, const void* buffer, int32_t size)
{
    if (socket < 1 || size < 0)
        return false;
    // A partial send counts as failure, and the last error decides whether the socket stays open.
    if (Tls_Send(socket, buffer, size_t(size)) == size)
        return true;
    Socket_Check_Error(socket);
    return false;
}

bool Socket_Send_Text(int32_t& socket, const std::string& text)
{
    return Socket_Send(socket, text.data(), int32_t(text.size()));
}

void Socket_Receive_Text(int32_t& socket, uint16_t max_len, uint8_t timeout, std::string& text)
{
    text.clear();
    if (socket <= 0 || !Socket_Wait(socket, timeout, false, true))
        return;
    // A max_len of 0 or over 8,192 means 8,192: 100 gives 100, and 9,000 gives 8,192.
    int32_t length = max_len >= 1 && max_len <= Max_Text_Receive ? max_len : Max_Text_Receive;
    text.resize(size_t(length));
    const int64_t result = Tls_Receive(socket, text.data(), text.size(), false);
    // Both -1 and 0 leave Text empty.
    text.resize(result > 0 ? size_t(result) : 0);
    if (result <= 0)
        Socket_Check_Error(socket);
}

// Addresses ----------------------------------------------------------------------------------

std::string IP_To_Text(uint32_t address)
{
    uint8_t bytes[4];
    std::memcpy(bytes, &address, sizeof bytes);
    return std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." + std::to_string(bytes[2]) + "." +
           std::to_string(bytes[3]);
}

std::string IP_Number_To_Text(uint32_t address, bool reversed)
{
    std::string text;
    for (int i = 0; i < 4; ++i) {
        int shift = reversed ? 24 - 8 * i : 8 * i;
        text += (i ? "." : "") + std::to_string((address >> shift) & 0xFF);
    }
    return text;
}

uint32_t Text_To_IP_Number(const std::string& text)
{
    if (text.size() < 7 || text.size() > 15)
        return 0;
    uint32_t number = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (p == end || *p != '.')
                return 0;
            ++p;
        }
        unsigned value = 0;
        auto [next, error] = std::from_chars(p, end, value);
        if (error != std::errc() || next == p || value > 255)
            return 0;
        number = number << 8 | value;
        p = next;
    }
    return p == end ? number : 0;
}

bool Parse_Dotted_Address(const std::string& text, uint32_t& address)
{
    uint8_t bytes[4] = {};
    const char* p = text.data();
    const char* end = p + text.size();
    for (int part = 0; part < 4; ++part) {
        if (part > 0 && (p == end || *p++ != '.'))
            return false;
        const char* start = p;
        unsigned value = 0;
        auto [next, error] = std::from_chars(p, end, value);
        // Rejects empty parts, more than three digits, values over 255 and leading zeros: "0"
        // passes, "00" and "08" do not.
        if (error != std::errc() || next == start || next - start > 3 || value > 255 ||
            (next - start > 1 && *start == '0'))
            return false;
        bytes[part] = uint8_t(value);
        p = next;
    }
    if (p != end)
        return false;
    std::memcpy(&address, bytes, sizeof address);
    return true;
}

std::string Host_To_IP_List(const std::string& host, bool all)
{
    if (host.empty())
        return std::string();
    std::vector<std::string> texts;
    for (uint32_t address : Socket_Lookup_Host(host))
        texts.push_back(IP_To_Text(address));
    return Joined(texts, !all);
}

// DNS servers and resolution -----------------------------------------------------------------

std::vector<std::string> Read_Resolver_Config(const std::string& path)
{
    std::ifstream config(path, std::ios::binary);
    // Files over 64 KiB are read only up to that size; a file that cannot be opened reads nothing
    // and gives no servers.
    std::string text(size_t(Max_Config_Size), '\0');
    config.read(text.data(), Max_Config_Size);
    text.resize(size_t(config.gcount()));
    std::istringstream lines(text);
    std::vector<std::string> servers;
    std::string line;
    std::string address;
    // A trailing CR counts as whitespace when the line is split into words.
    while (std::getline(lines, line))
        if (Is_Nameserver_Line(line, address))
            servers.push_back(address);
    return servers;
}

std::string Get_DNS_Servers(bool only_first)
{
    // Any exception, from reading the file or from the platform query, gives "".
    try {
        const std::string path = Resolver_Config_Path();
        // A set path replaces asking the machine altogether.
        return Joined(path.empty() ? Machine_DNS_Servers() : Read_Resolver_Config(path), only_first);
    } catch (...) {
        return std::string();
    }
}

void Set_Resolver_Config_Path(const std::string& path)
{
    std::lock_guard<std::mutex> guard(Config_Path_Mutex);
    Config_Path = path;
}

std::string Resolver_Config_Path()
{
    std::lock_guard<std::mutex> guard(Config_Path_Mutex);
    return Config_Path;
}

std::string Resolve_Host(const std::string& host)
{
    if (host.empty() || Is_Dotted_Number(host))
        return host;
    try {
        uint32_t number = 0;
        // The cache lookup ignores ASCII case.
        if (Name_Cache().Find(host, number))
            return IP_Number_To_Text(number, true);
        uint32_t address = Ask_DNS_Server(host);
        if (address == 0)
            return std::string();
        std::string text = IP_To_Text(address);
        Name_Cache().Add(host, Text_To_IP_Number(text));
        return text;
    } catch (...) {
        // Any exception gives "", just like a failed lookup.
        return std::string();
    }
}
