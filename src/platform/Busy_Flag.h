#pragma once
// Busy flags: the short, bounded guards that the few shared items (the log file, an index, a name
// cache) use instead of locks. A caller that cannot get the flag in time drops its work.

#include <atomic>

// When the flag is set, waits in 5 ms steps (at least one) until it clears or wait_ms is used up. Then
// sets it and returns true, or returns false when it never cleared.
bool Take_Busy_Flag(std::atomic<bool>& flag, int wait_ms);
void Release_Busy_Flag(std::atomic<bool>& flag);

// Holds a busy flag for a scope: taken in the constructor, released in the destructor when taken.
class TqBusy_Hold {
public:
    TqBusy_Hold(std::atomic<bool>& flag, int wait_ms) : flag_(flag), taken_(Take_Busy_Flag(flag, wait_ms)) {}
    ~TqBusy_Hold()
    {
        if (taken_)
            Release_Busy_Flag(flag_);
    }
    TqBusy_Hold(const TqBusy_Hold&) = delete;
    TqBusy_Hold& operator=(const TqBusy_Hold&) = delete;

    bool Taken() const { return taken_; }

private:
    std::atomic<bool>& flag_;
    bool taken_;
};
