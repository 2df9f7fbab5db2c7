#pragma once
// The process-wide connection preferences of server clients: which ports the servers listen on,
// which of them to try first, whether to ask the supervisor for the database server's address, and
// where the supervisor is.
//
// The port-80 preference and the no-supervisor setting come from the command-line switches
// UsePort80 and NoSupervisor (Read_Connection_Switches at start-up; the application's port button
// may change the preference later). The switch Supervisor=ADDRESS[:PORT] replaces the built-in
// supervisor host name, and with a port also the port the supervisor is asked on.

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

// The two ports every server listens on: the main one (5902) and the alternative one (80).
struct TqServer_Ports {
    uint16_t Main = 5902;
    uint16_t Alternative = 80;
};

TqServer_Ports Server_Ports();
// Replaces the pair (tests and the demo run servers on ports chosen at run time). A 0 keeps the
// current value.
void Set_Server_Ports(uint16_t main, uint16_t alternative);
// The ports in the order a client tries them: the alternative first with the port-80 preference.
std::array<uint16_t, 2> Ports_In_Order();

// Try the alternative port (80) before the main one.
extern std::atomic<bool> Use_Port_80;
// Do not ask the supervisor for the database server's address.
extern std::atomic<bool> No_Supervisor;

// Sets both preferences from the switches UsePort80 and NoSupervisor.
void Read_Connection_Switches();
// The NoSupervisor switch alone.
bool No_Supervisor_Switch();

// Where the supervisor is: the Supervisor switch's address, or the built-in host name; Port is the
// switch's port, or 0 when none was given (the client's port preference then applies).
struct TqSupervisor_Address {
    std::string Host;
    uint16_t Port = 0;
};
TqSupervisor_Address Supervisor_Address();
