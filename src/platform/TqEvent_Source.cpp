/*
 * Wake sets a flag under the mutex and notifies. Wait returns once the flag is set or time runs
 * out, then clears it.
 */
#include "platform/TqEvent_Source.h"

#include <chrono>

void TqEvent_Source::Wait(int timeout_ms)
{
    std::unique_lock lock(Lock_);
    auto woken = [this] { return Woken_; };
    if (timeout_ms < 0)
        Signal_.wait(lock, woken);
    else
        Signal_.wait_for(lock, std::chrono::milliseconds(timeout_ms), woken);
    Woken_ = false;
}

void TqEvent_Source::Wake()
{
    {
        std::lock_guard lock(Lock_);
        Woken_ = true;
    }
    Signal_.notify_one();
}
