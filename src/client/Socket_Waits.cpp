/*
 * Wait_Socket_Readable polls in slices of at most Step_Ms against one deadline and runs `between`
 * after each slice that ends without data. Receive_Some waits that way, then takes one receive
 * without waiting and closes the socket when that receive yields nothing. Receive_Exactly repeats
 * Receive_Some against its own overall deadline and stops on the first empty result.
 */
#include "client/Socket_Waits.h"

#include "net/Sockets.h"

#include <algorithm>
#include <chrono>

namespace {

// Longest single readiness wait before `between` runs again.
constexpr int64_t Step_Ms = 50;
// Socket_Receive's "do not wait": readiness has been established before the receive.
constexpr uint8_t Without_Waiting = 241;

using Steady = std::chrono::steady_clock;

int64_t Ms_Left(Steady::time_point deadline)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()).count();
}

}  // namespace

bool Wait_Socket_Readable(int32_t& socket, int64_t real_ms, const TqWait_Check& between)
{
    // A negative real_ms counts as 0, which still makes one 0 ms readiness check.
    const Steady::time_point deadline = Steady::now() + std::chrono::milliseconds(std::max<int64_t>(real_ms, 0));
    for (;;) {
        // Checked on every pass because `between` may have closed the socket.
        if (socket <= 0)
            return false;
        const int64_t left = Ms_Left(deadline);
        // The slice is the time left, clamped to 0..Step_Ms. For real_ms 120 the slices are 50, 50
        // and then about 20, and the last one fails through the test below.
        if (Socket_Wait_Ms(socket, int32_t(std::clamp<int64_t>(left, 0, Step_Ms)), true))
            return true;
        // The last slice is the one with no more than Step_Ms left, so `between` never runs after
        // it.
        if (left <= Step_Ms)
            return false;
        if (between && !between())
            return false;
    }
}

int32_t Receive_Some(int32_t& socket, void* buffer, int32_t size, int64_t real_ms, const TqWait_Check& between)
{
    if (size <= 0 || !Wait_Socket_Readable(socket, real_ms, between))
        return 0;
    int32_t received = Socket_Receive(socket, buffer, size, false, Without_Waiting);
    if (received > 0)
        return received;
    Socket_Close(socket, false);
    return 0;
}

int32_t Receive_Exactly(int32_t& socket, void* buffer, int32_t size, int64_t real_ms, const TqWait_Check& between)
{
    const Steady::time_point deadline = Steady::now() + std::chrono::milliseconds(std::max<int64_t>(real_ms, 0));
    auto* bytes = static_cast<uint8_t*>(buffer);
    int32_t done = 0;
    while (done < size) {
        // Each call gets only the time left on the shared deadline. Once that reaches 0, a byte
        // already waiting is still taken by the 0 ms check.
        int32_t received = Receive_Some(socket, bytes + done, size - done, std::max<int64_t>(Ms_Left(deadline), 0),
                                        between);
        if (received <= 0)
            break;
        done += received;
    }
    // A timeout or close returns the partial count, so callers compare it with size.
    return done;
}
