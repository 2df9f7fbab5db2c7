#pragma once
// Time for rules that count seconds (keep-alive questions, silence time-outs, retry pauses).
// System() is the real clock. A test makes its own clock that runs `speed` times faster than real
// time and can be moved forward, so that a twenty-second rule plays out in milliseconds, or a stopped
// clock whose time moves only when it is advanced (or slept on), so that no result depends on real time.

#include "platform/Types.h"

#include <atomic>
#include <chrono>
#include <cstdint>

class TqClock {
public:
    explicit TqClock(double speed = 1.0);
    struct Stopped_t {};
    static constexpr Stopped_t Stopped{};
    explicit TqClock(Stopped_t);

    static TqClock& System();

    // UTC date-time: the real one for the system clock.
    TDateTime Now_UTC() const;
    // Milliseconds of this clock's time since it was made; never goes back.
    int64_t Now_Ms() const;
    // Sleeps for ms of this clock's time; a stopped clock is moved on by ms instead, in no real time.
    void Sleep_Ms(int64_t ms);
    // The real milliseconds that ms of this clock's time take (at least 1 for a positive ms; exactly 1
    // for a stopped clock, whose waits only give other threads their turn).
    int64_t Real_Ms(int64_t ms) const;
    // Moves this clock forward; any thread.
    void Advance_Ms(int64_t ms);

    // 0 for a stopped clock.
    double Speed() const { return Speed_; }

private:
    using Steady = std::chrono::steady_clock;
    double Speed_;
    Steady::time_point Start_;
    TDateTime Start_UTC_;
    std::atomic<int64_t> Advanced_Ms_{0};
};
