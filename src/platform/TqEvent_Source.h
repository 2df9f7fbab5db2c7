#pragma once
// What the message loop waits on when it has nothing to do. This default waits on a condition
// variable; a window host overrides it so that the same wait also returns on window events
// (and then handles them in Dispatch_Pending).

#include <condition_variable>
#include <mutex>

class TqEvent_Source {
public:
    TqEvent_Source() = default;
    virtual ~TqEvent_Source() = default;
    TqEvent_Source(const TqEvent_Source&) = delete;
    TqEvent_Source& operator=(const TqEvent_Source&) = delete;

    // Main thread: blocks until Wake is called or timeout_ms passes (negative: no time-out).
    // A Wake that came before the call makes it return at once.
    virtual void Wait(int timeout_ms);
    // Any thread: ends the current or the next Wait.
    virtual void Wake();
    // Main thread, once per turn of the loop: handles the source's own events; true when any.
    virtual bool Dispatch_Pending() { return false; }

private:
    std::mutex Lock_;
    std::condition_variable Signal_;
    bool Woken_ = false;
};
