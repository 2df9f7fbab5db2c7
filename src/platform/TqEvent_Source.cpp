#include "platform/TqEvent_Source.h"

#include <chrono>

void TqEvent_Source::Wait(int timeout_ms)
{
    std::unique_lock lock(_Lock);
    auto woken = [this] { return _Woken; };
    if (timeout_ms < 0)
        _Signal.wait(lock, woken);
    else
        _Signal.wait_for(lock, std::chrono::milliseconds(timeout_ms), woken);
    _Woken = false;
}

void TqEvent_Source::Wake()
{
    {
        std::lock_guard lock(_Lock);
        _Woken = true;
    }
    _Signal.notify_one();
}
