#pragma once
// The resolver's name cache: host name -> IPv4 address (as a number, first part in the highest byte).
// It lives for the whole process and is never emptied. Insertions are serialised by a busy flag with
// a short bounded wait (an insertion that cannot get it is dropped); lookups take no flag. Entries
// are written into fixed slots before the count that publishes them grows, so a lookup running
// beside an insertion sees either the complete entry or none.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class TqName_Cache {
public:
    static constexpr size_t Capacity = 1024;
    // How long an insertion waits for the busy flag.
    static constexpr int Busy_Wait_Ms = 200;

    TqName_Cache();

    // Host names compare without ASCII case.
    bool Find(const std::string& host, uint32_t& number) const;
    // False when the entry was dropped: the flag stayed busy, the cache is full or the name is there.
    bool Add(const std::string& host, uint32_t number);
    size_t Count() const { return Count_.load(std::memory_order_acquire); }

    // The flag that serialises insertions; exposed so its contention can be exercised.
    std::atomic<bool>& Busy_Flag() { return Busy_; }

private:
    struct Entry {
        std::string Host;
        uint32_t Number = 0;
    };

    std::unique_ptr<Entry[]> Entries_;
    std::atomic<size_t> Count_{0};
    std::atomic<bool> Busy_{false};
};

// The process's one name cache.
TqName_Cache& Name_Cache();
