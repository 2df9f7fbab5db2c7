#pragma once
// Login exchanges seen lately. A client stamps each login with its clock, so a genuine login never
// repeats; the same bytes again are someone replaying what they overheard, and are declined. An
// exchange is remembered (as a 128-bit digest) while its stamp could still pass the clock check (a
// day when the clock is not checked), and at most Capacity of them, the oldest forgotten first.
// Safe from any thread.

#include "platform/Types.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>

class TqReplay_Guard {
public:
    static constexpr size_t Capacity = 100000;

    // True the first time these login bytes are offered; now and the clock tolerance (0: the clock
    // is not checked) decide how long they are remembered.
    bool First_Time(std::string_view login_bytes, TDateTime client_time, TDateTime now_utc, double tolerance_minutes);

private:
    using Digest = std::pair<uint64_t, uint64_t>;
    struct Seen {
        TDateTime until;
        Digest digest;
    };

    std::mutex mutex_;
    std::set<Digest> seen_;
    // In the order they were seen, for forgetting.
    std::deque<Seen> order_;
};
