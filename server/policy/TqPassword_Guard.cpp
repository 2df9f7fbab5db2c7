/*
 * Rate-limits password tries per client address in a map guarded by a mutex. Each Try resets an
 * entry that has been quiet for an hour and is not blocked. It counts tries within a one-minute
 * window and calls Strike, which doubles the block, when the address is still blocked or over its
 * limit. Idle entries are purged only once the map reaches Capacity.
 */
#include "server/policy/TqPassword_Guard.h"

#include <algorithm>

namespace {

constexpr int64_t Minute_Ms = 60000;
constexpr int64_t Longest_Wait_Ms = 60 * Minute_Ms;
constexpr int64_t Quiet_Ms = 60 * Minute_Ms;

}  // namespace

TqPassword_Guard::TqPassword_Guard(int tries_per_minute, const TqClock& clock)
    : tries_per_minute_(tries_per_minute), clock_(clock)
{
}

int64_t TqPassword_Guard::Strike(Entry& entry, int64_t now)
{
    entry.strikes = std::min(entry.strikes + 1, 30);
    // Strike 1 waits 60 s, strike 2 waits 120 s, and so on up to 3600 s; strike 7 would be 64
    // minutes and is capped. The shift is capped at 20.
    const int64_t wait = std::min(Minute_Ms << std::min(entry.strikes - 1, 20), Longest_Wait_Ms);
    entry.blocked_until_ms = now + wait;
    // Rounds up, so a wait of 1 ms still reports 1 second.
    return (wait + 999) / 1000;
}

void TqPassword_Guard::Forget_Quiet(int64_t now)
{
    std::erase_if(entries_, [now](const auto& item) {
        return now - item.second.last_ms >= Quiet_Ms && now >= item.second.blocked_until_ms;
    });
    // Still full of busy addresses: forget them all rather than grow.
    if (entries_.size() >= Capacity)
        entries_.clear();
}

int64_t TqPassword_Guard::Try(const std::string& address, int tries)
{
    const int64_t now = clock_.Now_Ms();
    std::lock_guard lock(mutex_);
    if (entries_.size() >= Capacity && !entries_.count(address))
        Forget_Quiet(now);
    Entry& entry = entries_[address];
    if (now - entry.last_ms >= Quiet_Ms && now >= entry.blocked_until_ms)
        entry = Entry{now, 0, 0, 0, now};
    entry.last_ms = now;
    // Trying while blocked does not run and extends the block.
    if (now < entry.blocked_until_ms)
        return Strike(entry, now);
    if (now - entry.window_start_ms >= Minute_Ms) {
        entry.window_start_ms = now;
        entry.tries = 0;
    }
    // A batch that would pass the limit is refused whole, and its tries are not counted.
    if (entry.tries + tries > tries_per_minute_)
        return Strike(entry, now);
    entry.tries += tries;
    return 0;
}
