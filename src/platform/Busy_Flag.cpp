/*
 * Takes a busy flag with one compare-and-swap, and if that fails retries after each 5 ms sleep
 * until the wait is spent. Release clears the flag with release ordering, which pairs with the
 * acquire of a successful take.
 */
#include "platform/Busy_Flag.h"

#include <chrono>
#include <thread>

namespace {

constexpr int Step_Ms = 5;

bool Try_Set(std::atomic<bool>& flag)
{
    bool expected = false;
    return flag.compare_exchange_strong(expected, true, std::memory_order_acquire);
}

}  // namespace

bool Take_Busy_Flag(std::atomic<bool>& flag, int wait_ms)
{
    if (Try_Set(flag))
        return true;
    // Rounds the wait up to whole steps: wait_ms 12 gives 2 + 1 = 3 steps.
    int steps = wait_ms / Step_Ms + (wait_ms % Step_Ms != 0);
    steps = steps < 1 ? 1 : steps;
    for (int step = 0; step < steps; ++step) {
        std::this_thread::sleep_for(std::chrono::milliseconds(Step_Ms));
        if (Try_Set(flag))
            return true;
    }
    return false;
}

void Release_Busy_Flag(std::atomic<bool>& flag) { flag.store(false, std::memory_order_release); }
