/*
 * Keeps the port pair and both preferences in atomics, so they can be read and changed from any
 * thread without a lock. Server_Ports loads the two ports one after the other.
 */
#include "client/Connection_Settings.h"

#include "client/Built_In_Identity.h"
#include "platform/Numbers.h"
#include "platform/Switches.h"
#include "platform/Unicode.h"

std::atomic<bool> Use_Port_80{false};
std::atomic<bool> No_Supervisor{false};

namespace {

std::atomic<uint16_t> Main_Port{5902};
std::atomic<uint16_t> Alternative_Port{80};

}  // namespace

TqServer_Ports Server_Ports()
{
    return {Main_Port.load(), Alternative_Port.load()};
}

void Set_Server_Ports(uint16_t main, uint16_t alternative)
{
    // A zero keeps the current port, so one port can be changed alone.
    if (main != 0)
        Main_Port = main;
    if (alternative != 0)
        Alternative_Port = alternative;
}

std::array<uint16_t, 2> Ports_In_Order()
{
    TqServer_Ports ports = Server_Ports();
    // Example: with ports 5902 and 80 and Use_Port_80 set, the order is {80, 5902}.
    if (Use_Port_80)
        return {ports.Alternative, ports.Main};
    return {ports.Main, ports.Alternative};
}

void Read_Connection_Switches()
{
    Use_Port_80 = Switch_Present(u"UsePort80");
    No_Supervisor = No_Supervisor_Switch();
}

bool No_Supervisor_Switch()
{
    return Switch_Present(u"NoSupervisor");
}

TqSupervisor_Address Supervisor_Address()
{
    TqSupervisor_Address address;
    std::u16string value = Switch_Value(u"Supervisor");
    // With no switch, the built-in host is used and the port stays 0.
    if (value.empty()) {
        address.Host = std::string(Supervisor_Host_Name);
        return address;
    }
    // Splits at the last colon: "host:8080" gives Host "host" and Port 8080. A port outside 1 to
    // 65535 leaves Port 0, but the colon part is still cut from the host.
    size_t colon = value.rfind(u':');
    if (colon != std::u16string::npos) {
        int64_t port = Lenient_Integer(std::u16string_view(value).substr(colon + 1));
        if (port > 0 && port <= 65535)
            address.Port = uint16_t(port);
        value.resize(colon);
    }
    address.Host = To_Ansi(value);
    return address;
}
