#pragma once
// The thin socket layer under the server protocols: IPv4 TCP and UDP over a socket handle held in a
// signed 32-bit variable. A handle <= 0 means "no connection"; every operation that closes a socket
// sets the caller's variable to -1, so callers detect a lost connection by testing it after each step.
//
// Waiting is done in one-second readiness checks so a caller on the user-interface thread can keep
// the interface alive through the message pump installed with Set_Socket_Message_Pump.

#include <atomic>
#include <cstdint>
#include <string>

// Value of the TCP no-delay option of every new socket; keep-alive gets the opposite value.
extern std::atomic<bool> Socket_NoDelay;
// When set, every new socket gets send and receive time-outs of 10,000 ms.
extern std::atomic<bool> Socket_TimeOuts;
// DNS queries go over TCP (with a 2-byte length prefix) instead of UDP.
extern std::atomic<bool> DNS_Over_TCP;

// The message pump that Socket_Wait runs between its one-second checks when asked to (App_PM).
// The application's message loop installs it; with none installed such a wait simply waits.
using Socket_Message_Pump = void (*)();
void Set_Socket_Message_Pump(Socket_Message_Pump pump);

// Connects to Host (a dotted IPv4 address) on Port, waiting at most about 2 seconds.
// Bind_IP, when not empty, is the local address to bind to. Returns the socket or -1.
int32_t Socket_Connect(const std::string& host, int32_t port, bool udp, const std::string& bind_ip);
// Closes the socket (lingering up to 320 s for unsent data when Graceful) and sets it to -1.
void Socket_Close(int32_t& socket, bool graceful);
bool Socket_Set_Blocking(int32_t& socket, bool blocking);
// Sends each write at once (the TCP no-delay option on), whatever Socket_NoDelay gave the socket.
bool Socket_Send_At_Once(int32_t socket);
// Raises the receive and send buffers to 262,140 bytes each.
bool Socket_Set_Buffers(int32_t& socket);
// Waits until the socket is readable (For_Read) or writable. TimeOut in seconds: 0 polls once,
// 241 and above return true at once without looking at the socket. With App_PM the wait is cut
// into one-second checks with the message pump run after each one that found nothing.
bool Socket_Wait(int32_t& socket, uint8_t timeout, bool app_pm, bool for_read);
// As Socket_Wait without message pumping, with the limit in milliseconds (0 polls once).
bool Socket_Wait_Ms(int32_t& socket, int32_t timeout_ms, bool for_read);
// Screens the thread's last socket error: would-block and no-buffer-space keep the socket open,
// every other error closes it.
void Socket_Check_Error(int32_t& socket);

// One receive of up to Size bytes after waiting up to TimeOut seconds for data; 0 when nothing came.
int32_t Socket_Receive(int32_t& socket, void* buffer, int32_t size, bool peek, uint8_t timeout);
bool Socket_Receive_Exact(int32_t& socket, void* buffer, int32_t size, bool peek, uint8_t timeout);
// One send of a whole block; true when all of it was accepted.
bool Socket_Send(int32_t& socket, const void* buffer, int32_t size);
bool Socket_Send_Text(int32_t& socket, const std::string& text);
// One receive of up to MaxLen bytes (MaxLen outside 1..8,192 means 8,192); empty when nothing came.
void Socket_Receive_Text(int32_t& socket, uint16_t max_len, uint8_t timeout, std::string& text);

// Dotted decimal of the four bytes of a network-order address, in memory order.
std::string IP_To_Text(uint32_t address);
// Dotted decimal of the number's bytes, lowest first, or highest first when Reversed.
std::string IP_Number_To_Text(uint32_t address, bool reversed);
// The number whose bytes, highest first, are the four parts of a dotted address; 0 when it is none.
uint32_t Text_To_IP_Number(const std::string& text);

// The platform's host lookup: the first IPv4 address, or all of them joined by CRLF; empty on failure.
std::string Host_To_IP_List(const std::string& host, bool all);
// Dotted IPv4 address of a host name, asking the machine's first DNS server and caching the answer.
std::string Resolve_Host(const std::string& host);
// The machine's DNS servers: the first one, or all of them joined by CRLF.
std::string Get_DNS_Servers(bool only_first);

// A resolver configuration file ("nameserver" lines) that Get_DNS_Servers reads instead of asking
// the machine; empty (as at start) asks the machine: /etc/resolv.conf on Linux, the IP Helper's
// network parameters on Windows. Lets tests name a local DNS server.
void Set_Resolver_Config_Path(const std::string& path);
std::string Resolver_Config_Path();
// The port Resolve_Host asks its DNS server on (normally 53); lets a local test server answer.
extern std::atomic<uint16_t> DNS_Port;
