/*
 * Keeps host and number pairs in a fixed array allocated once at construction. Add appends at the
 * current count while it holds the busy flag, and Find scans only the published prefix in order,
 * so a name keeps its first number.
 */
#include "net/Name_Cache.h"

#include "platform/Busy_Flag.h"

#include <algorithm>

namespace {

// Host names compare without ASCII case; other bytes must match exactly.
bool Same_Host(const std::string& a, const std::string& b)
{
    // Only A to Z are folded, by adding 32; bytes above 127 compare unchanged.
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

TqName_Cache::TqName_Cache() : Entries_(new Entry[Capacity]) {}

bool TqName_Cache::Find(const std::string& host, uint32_t& number) const
{
    size_t count = Count();
    for (size_t i = 0; i < count; ++i) {
        if (Same_Host(Entries_[i].Host, host)) {
            number = Entries_[i].Number;
            return true;
        }
    }
    return false;
}

bool TqName_Cache::Add(const std::string& host, uint32_t number)
{
    TqBusy_Hold hold(Busy_, Busy_Wait_Ms);
    uint32_t known = 0;
    size_t count = Count();
    // The duplicate check runs while the flag is held, so two insertions of one name cannot both
    // land.
    if (!hold.Taken() || count >= Capacity || Find(host, known))
        return false;
    Entries_[count] = Entry{host, number};
    Count_.store(count + 1, std::memory_order_release);
    return true;
}

TqName_Cache& Name_Cache()
{
    static TqName_Cache cache;
    return cache;
}
