// The operating-system-independent part of the socket layer: settings, address texts and the
// cached host resolution. The socket calls themselves live in linux/Sockets.cpp.

#include "net/Sockets.h"

#include "net/Name_Cache.h"
#include "net/TDnsQuery.h"

#include <charconv>
#include <cstring>

std::atomic<bool> Socket_NoDelay{true};
std::atomic<bool> Socket_TimeOuts{true};
std::atomic<bool> DNS_Over_TCP{false};
std::atomic<uint16_t> DNS_Port{53};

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

namespace {

bool Is_Dotted_Number(const std::string& host)
{
    return host.find_first_not_of("0123456789.") == std::string::npos;
}

// The first address the machine's first DNS server gives for Host, 0 when none.
uint32_t Ask_DNS_Server(const std::string& host)
{
    std::string server = Get_DNS_Servers(true);
    if (server.empty())
        return 0;
    TDnsQuery query;
    query.Addr = server;
    query.Port = DNS_Port;
    query.ALookup(host);
    for (int32_t i = 0; i < TDnsQuery::Max_Answers; ++i)
        if (uint32_t address = query.GetAddress(i))
            return address;
    return 0;
}

}  // namespace

std::string Resolve_Host(const std::string& host)
{
    if (host.empty() || Is_Dotted_Number(host))
        return host;
    try {
        uint32_t number = 0;
        if (Name_Cache().Find(host, number))
            return IP_Number_To_Text(number, true);
        uint32_t address = Ask_DNS_Server(host);
        if (address == 0)
            return std::string();
        std::string text = IP_To_Text(address);
        Name_Cache().Add(host, Text_To_IP_Number(text));
        return text;
    } catch (...) {
        return std::string();
    }
}
