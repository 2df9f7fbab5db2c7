#pragma once
// The bytes of requests and answers that all connections together may hold in memory. A request
// takes its share as its bytes arrive and as it inflates, an answer as it is built; a share that
// would pass the budget is refused, and the request with it, at once. Safe from any thread.

#include <atomic>
#include <cstdint>
#include <memory>

class TqMemory_Budget {
public:
    explicit TqMemory_Budget(int64_t limit) : limit_(limit) {}

    bool Take(int64_t bytes);
    void Give_Back(int64_t bytes) { in_use_ -= bytes; }
    int64_t In_Use() const { return in_use_; }

private:
    const int64_t limit_;
    std::atomic<int64_t> in_use_{0};
};

// One request's share, given back when the request is done. Used by one thread at a time (it
// travels with the request between the network thread and the workers).
class TqBudget_Share {
public:
    explicit TqBudget_Share(TqMemory_Budget& budget) : budget_(budget) {}
    ~TqBudget_Share() { budget_.Give_Back(held_); }
    TqBudget_Share(const TqBudget_Share&) = delete;
    TqBudget_Share& operator=(const TqBudget_Share&) = delete;

    // Raises the share to at least `bytes`; false (the share unchanged) when the budget is spent.
    bool Hold(int64_t bytes);
    // Adds `bytes` to the share.
    bool Add(int64_t bytes) { return Hold(held_ + bytes); }
    int64_t Held() const { return held_; }

private:
    TqMemory_Budget& budget_;
    int64_t held_ = 0;
};
