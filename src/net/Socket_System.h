#pragma once
// The operating system's socket calls under the socket layer (Sockets.cpp) and the TLS on it
// (Tls_Sockets.cpp), one implementation per platform folder: POSIX sockets with poll on Linux,
// Windows Sockets 2.2 with select on Windows. Handles are the socket layer's 32-bit values and
// addresses are IPv4 in network byte order. Every call leaves its outcome as the thread's last
// socket error, which Socket_Last_Error reads back as one of the few kinds the layer acts on.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class Socket_Error {
    None,
    // Nothing to receive yet, or no room to send: the connection stays.
    Would_Block,
    // The system is short of buffer space: the connection stays.
    No_Buffers,
    // Anything else: the connection is lost.
    Failed,
};

Socket_Error Socket_Last_Error();
void Set_Socket_Last_Error(Socket_Error error);

// A new IPv4 stream or datagram socket that programs started later do not inherit; its handle is
// above 2 (callers take a handle below 2 for "no connection"). -1 on failure.
int32_t Socket_Open(bool udp);
// Closes the handle, errors ignored.
void Socket_Release(int32_t socket);
bool Socket_Set_Non_Blocking(int32_t socket, bool non_blocking);
void Socket_Set_No_Delay_And_Keep_Alive(int32_t socket, bool no_delay, bool keep_alive);
// Turns the TCP no-delay option on alone; false when the system refuses.
bool Socket_Set_No_Delay(int32_t socket);
void Socket_Set_Time_Outs(int32_t socket, int32_t milliseconds);
void Socket_Set_Linger(int32_t socket, bool on, int32_t seconds);
bool Socket_Set_Buffer_Sizes(int32_t socket, int32_t bytes);
bool Socket_Bind(int32_t socket, uint32_t address);
// Starts a connection attempt; true when it completed or is under way.
bool Socket_Start_Connect(int32_t socket, uint32_t address, uint16_t port);
// Once the socket is ready for writing: whether the attempt succeeded.
bool Socket_Connected(int32_t socket);

// Waits until the socket is readable (or, for writing, writable or its connection attempt failed),
// at most timeout_ms (0 looks once). A signal does not cut the wait short.
bool Socket_Ready(int32_t socket, bool for_read, int32_t timeout_ms);
// One receive or send: the bytes moved (a receive of 0: the peer ended), or -1 with the error in
// Socket_Last_Error. Without waiting, a socket that has nothing (or no room) gives Would_Block.
int64_t Socket_Receive_Bytes(int32_t socket, void* buffer, size_t size, bool peek, bool without_waiting);
int64_t Socket_Send_Bytes(int32_t socket, const void* data, size_t size, bool without_waiting);

// The platform's host lookup: the host's IPv4 addresses, in its order.
std::vector<uint32_t> Socket_Lookup_Host(const std::string& host);
// The DNS servers the machine is configured with, as dotted addresses in order.
std::vector<std::string> Machine_DNS_Servers();

// Shared by the platforms (Sockets.cpp): a strict dotted IPv4 address, four decimal parts of 0 to
// 255 without leading zeros; and the "nameserver" addresses of a resolver configuration file.
bool Parse_Dotted_Address(const std::string& text, uint32_t& address);
std::vector<std::string> Read_Resolver_Config(const std::string& path);
