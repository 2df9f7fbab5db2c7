/*
 * Gives a clock's time as real steady-clock time scaled by its speed, plus any advances, anchored
 * to the UTC time taken when the clock was made. A stopped clock has speed 0 and counts only its
 * advances.
 */
#include "platform/TqClock.h"

#include "platform/Date_Time.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace {

constexpr double Ms_Per_Day = 86400000.0;
constexpr double Min_Speed = 1e-3;
constexpr double Max_Speed = 1e6;

}  // namespace

// A non-finite speed falls back to 1.0, and any other is clamped to 0.001..1e6, so only the
// Stopped constructor gives speed 0.
TqClock::TqClock(double speed)
    : Speed_(std::isfinite(speed) ? std::clamp(speed, Min_Speed, Max_Speed) : 1.0),
      Start_(Steady::now()),
      Start_UTC_(::Now_UTC())
{
}

TqClock::TqClock(Stopped_t) : Speed_(0.0), Start_(Steady::now()), Start_UTC_(::Now_UTC()) {}

TqClock& TqClock::System()
{
    static TqClock clock;
    return clock;
}

TDateTime TqClock::Now_UTC() const
{
    // The real clock follows the system's time, adjustments included.
    if (Speed_ == 1.0 && Advanced_Ms_.load() == 0)
        return ::Now_UTC();
    return Start_UTC_ + double(Now_Ms()) / Ms_Per_Day;
}

int64_t TqClock::Now_Ms() const
{
    if (Speed_ == 0.0)
        return Advanced_Ms_.load();
    double real_ms = std::chrono::duration<double, std::milli>(Steady::now() - Start_).count();
    return int64_t(real_ms * Speed_) + Advanced_Ms_.load();
}

void TqClock::Sleep_Ms(int64_t ms)
{
    if (Speed_ == 0.0)
        Advance_Ms(ms);
    else if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(Real_Ms(ms)));
}

int64_t TqClock::Real_Ms(int64_t ms) const
{
    if (ms <= 0)
        return 0;
    if (Speed_ == 0.0)
        return 1;
    // Real time is clock time divided by speed and rounded up: at speed 1000, 1500 clock ms take
    // ceil(1.5) = 2 real ms.
    return int64_t(std::clamp(std::ceil(double(ms) / Speed_), 1.0, 1e15));
}

void TqClock::Advance_Ms(int64_t ms)
{
    if (ms > 0)
        Advanced_Ms_.fetch_add(ms);
}
