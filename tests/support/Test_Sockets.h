#pragma once
// Plain socket calls for the tests' own peers (the far ends of the connections the code under test
// makes) and for probing the sockets the socket layer hands out, one implementation per platform
// folder (support/linux: POSIX, support/windows: Windows Sockets). Handles are the platform's,
// widened; No_Test_Socket is none. Addresses are IPv4 in network byte order.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using Test_Socket = int64_t;
inline constexpr Test_Socket No_Test_Socket = -1;

// The network-order form of a dotted address (0 when it is none), and back.
uint32_t Test_Address(const std::string& dotted);
std::string Test_Address_Text(uint32_t address);

// A TCP or UDP socket bound to address:port (port 0: one chosen by the system; port is then the
// one bound), listening when asked (TCP). No_Test_Socket when that fails.
Test_Socket Test_Bind(bool udp, const std::string& address, uint16_t& port, bool listen);
// A TCP connection to address:port, or No_Test_Socket.
Test_Socket Test_Connect(const std::string& address, uint16_t port);
// The next connection waiting on a listening socket, or No_Test_Socket.
Test_Socket Test_Accept(Test_Socket listener);
// The index of the first socket that is readable within timeout_ms, -1 when none is.
int Test_Wait_Readable(const std::vector<Test_Socket>& sockets, int timeout_ms);
// One send (never raising a signal) and one receive: the bytes moved, 0 at the peer's end, -1 on
// an error.
int64_t Test_Send(Test_Socket socket, const void* data, size_t size);
int64_t Test_Receive(Test_Socket socket, void* buffer, size_t size);
// Datagrams, with the sender's address and port.
int64_t Test_Receive_From(Test_Socket socket, void* buffer, size_t size, uint32_t& address, uint16_t& port);
int64_t Test_Send_To(Test_Socket socket, const void* data, size_t size, uint32_t address, uint16_t port);
// Closes; with Reset the other end sees a connection reset instead of an orderly end.
void Test_Close(Test_Socket socket, bool reset = false);
// Ends both directions, which wakes a receive that blocks on the socket in another thread.
void Test_Shut_Down(Test_Socket socket);

// Why a receive on this platform cannot see the peer's connection reset, empty when it can: Wine
// reports a reset as the peer's orderly end.
std::string Test_Reset_Unseen_Reason();

// What a socket of the socket layer was set up with.
struct Test_Socket_Options {
    bool Non_Blocking = false;
    bool No_Delay = false;
    bool Keep_Alive = false;
    int Receive_Time_Out_Ms = -1;
    int Receive_Buffer = -1;
};
// Reads the options back; the socket must have nothing to receive (the platform may have to try a
// receive to tell a non-blocking socket).
Test_Socket_Options Test_Read_Options(int32_t socket);
// This process's TCP sockets whose far end is the port, as the socket layer's handles: what the code
// under test opened to a peer of the test.
std::vector<int32_t> Test_Connections_To(uint16_t port);
// The local address the socket is bound to, dotted.
std::string Test_Local_Address(int32_t socket);
// How many received bytes wait in the socket, -1 when that cannot be read.
int64_t Test_Bytes_Waiting(int32_t socket);
