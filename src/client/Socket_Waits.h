#pragma once
// Bounded waits and receives on a socket for the server client's protocols. A wait returns as soon
// as the socket is readable; between short steps it runs the caller's `between` check (pumping the
// user interface, or watching a thread's stop request), which ends the wait when it gives false.
//
// A socket that reports readable and then yields no byte has been closed by the peer: it is closed
// here (set to -1), so callers that test the socket after each step see the end at once.

#include <cstdint>
#include <functional>

using TqWait_Check = std::function<bool()>;

// Waits up to real_ms real milliseconds for the socket to become readable.
bool Wait_Socket_Readable(int32_t& socket, int64_t real_ms, const TqWait_Check& between);
// One receive of up to size bytes after waiting up to real_ms; the bytes received (0 when none).
int32_t Receive_Some(int32_t& socket, void* buffer, int32_t size, int64_t real_ms, const TqWait_Check& between);
// Receives exactly size bytes within real_ms in all; the bytes received (size on success).
int32_t Receive_Exactly(int32_t& socket, void* buffer, int32_t size, int64_t real_ms, const TqWait_Check& between);
