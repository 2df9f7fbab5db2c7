#pragma once
// Catalog password tries, counted per client address: a few a minute go through; past them the
// address must wait, a minute at first and twice as long for every further try before the wait is
// over (at most an hour), so guessing gets slower and slower. An address quiet for an hour starts
// afresh. Safe from any thread; the clock is injected.

#include "platform/TqClock.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

class TqPassword_Guard {
public:
    // Addresses remembered at most; the quiet ones are forgotten first.
    static constexpr size_t Capacity = 100000;

    TqPassword_Guard(int tries_per_minute, const TqClock& clock);

    // Counts `tries` password tries from the address: 0 when they may run, else the seconds the
    // address must still wait (and the tries do not run).
    int64_t Try(const std::string& address, int tries);

private:
    struct Entry {
        int64_t window_start_ms = 0;
        int tries = 0;
        int strikes = 0;
        int64_t blocked_until_ms = 0;
        int64_t last_ms = 0;
    };

    int64_t Strike(Entry& entry, int64_t now);
    void Forget_Quiet(int64_t now);

    const int tries_per_minute_;
    const TqClock& clock_;
    std::mutex mutex_;
    std::map<std::string, Entry> entries_;
};
