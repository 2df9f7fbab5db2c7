#pragma once
// Polls a condition that another thread or process makes true, every few milliseconds, for at most
// `limit`: true as soon as it holds, false when it never did. For waits without a message loop.

#include <chrono>
#include <functional>
#include <thread>

inline bool Wait_Until(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
