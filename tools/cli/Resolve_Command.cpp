// orv-cli resolve HOST [--dns ADDR[:PORT]]: the IPv4 address of a host name, found the way the
// server client finds its servers (the machine's first DNS server, then the platform's lookup), or
// by asking the given DNS server directly.

#include "tools/cli/Cli_Command.h"

#include "net/Sockets.h"
#include "net/TDnsQuery.h"

#include <charconv>

namespace {

// Splits ADDR[:PORT]; false when the address or the port is not valid.
bool Parse_Server(const std::string& text, std::string& address, uint16_t& port)
{
    size_t colon = text.find(':');
    address = text.substr(0, colon);
    port = 53;
    if (colon != std::string::npos) {
        const char* first = text.data() + colon + 1;
        const char* last = text.data() + text.size();
        auto [end, error] = std::from_chars(first, last, port);
        if (error != std::errc() || end != last || port == 0)
            return false;
    }
    return Text_To_IP_Number(address) != 0;
}

// The first address the server gives for Host; false when the server did not answer at all.
bool Ask_Server(const std::string& host, const std::string& server, uint16_t port, std::string& address)
{
    TDnsQuery query;
    query.Addr = server;
    query.Port = port;
    query.ALookup(host);
    for (int32_t i = 0; i < TDnsQuery::Max_Answers && address.empty(); ++i)
        if (uint32_t found = query.GetAddress(i))
            address = IP_To_Text(found);
    return query.ResponseLen() >= 0;
}

int Run(const Cli_Command& command, const Cli_Args& args)
{
    std::string host;
    std::string server;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--dns" && i + 1 < args.size())
            server = args[++i];
        else if (host.empty() && args[i].rfind("--", 0) != 0)
            host = args[i];
        else
            return Cli_Usage(command);
    }
    if (host.empty())
        return Cli_Usage(command);

    std::string address;
    if (Text_To_IP_Number(host) != 0) {
        address = host;
    } else if (!server.empty()) {
        std::string server_address;
        uint16_t port = 0;
        if (!Parse_Server(server, server_address, port))
            return Cli_Fail("\"" + server + "\" is not a DNS server address (ADDR[:PORT], ADDR dotted IPv4)");
        if (!Ask_Server(host, server_address, port, address))
            return Cli_Fail("no answer from the DNS server at " + server_address + ":" + std::to_string(port));
    } else {
        address = Resolve_Host(host);
        if (address.empty())
            address = Host_To_IP_List(host, false);
    }
    if (address.empty())
        return Cli_Fail("no IPv4 address found for \"" + host + "\"");
    std::printf("%s\n", address.c_str());
    return 0;
}

const Cli_Command Resolve = {
    "resolve",
    "HOST [--dns ADDR[:PORT]]",
    "print the IPv4 address of HOST (asking ADDR's DNS server when given)",
    [](const Cli_Args& args) { return Run(Resolve, args); },
};

Cli_Registrar Register_Resolve(Resolve);

}  // namespace
