#include "server/policy/TqReplay_Guard.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double Minutes_Per_Day = 1440;
// How long exchanges are remembered when the clock is not checked.
constexpr double Unchecked_Days = 1;

// FNV-1a over the bytes from a given start.
uint64_t Fnv(std::string_view bytes, uint64_t hash)
{
    for (const char c : bytes)
        hash = (hash ^ uint8_t(c)) * 0x100000001B3ull;
    return hash;
}

}  // namespace

bool TqReplay_Guard::First_Time(std::string_view login_bytes, TDateTime client_time, TDateTime now_utc,
                                double tolerance_minutes)
{
    const Digest digest{Fnv(login_bytes, 0xCBF29CE484222325ull), Fnv(login_bytes, 0x84222325CBF29CE4ull)};
    const double tolerance_days = tolerance_minutes > 0 ? tolerance_minutes / Minutes_Per_Day : Unchecked_Days;
    std::lock_guard lock(mutex_);
    while (!order_.empty() && (order_.front().until < now_utc || order_.size() >= Capacity)) {
        seen_.erase(order_.front().digest);
        order_.pop_front();
    }
    if (!seen_.insert(digest).second)
        return false;
    // A stamp passes the clock check until it is the tolerance behind the server's clock.
    const double until = tolerance_minutes > 0 ? std::max(double(client_time), now_utc) + tolerance_days
                                               : now_utc + tolerance_days;
    order_.push_back(Seen{until, digest});
    return true;
}
