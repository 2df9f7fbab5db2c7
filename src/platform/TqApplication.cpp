/*
 * Implements a main-thread message loop that other threads feed. One mutex guards the handlers,
 * the posted queue, the synchronous calls and the timers, and every path that adds work calls
 * Wake_Locked so that the event source stops waiting. Each turn runs queued synchronous calls,
 * then posted messages up to the sequence number taken at the start of the turn, then due timers,
 * then the source's own events. Handlers are invoked with the lock released, through a shared_ptr
 * copy, so a Release_Handle made during delivery does not destroy the handler that is running.
 * Run_Until repeats turns and sleeps for the shorter of its deadline and the next timer.
 */
#include "platform/TqApplication.h"

#include <algorithm>
#include <limits>

namespace {

// Bounds the rounds of one Process_Messages, so that a handler that keeps posting to itself
// cannot hold the caller for ever.
constexpr int Max_Turns_Per_Process = 64;
// The upper bound both for a timer interval and for one wait, which keeps Next_Wait_Ms's int
// result from overflowing.
constexpr int64_t Max_Interval_Ms = std::numeric_limits<int32_t>::max();

}  // namespace

TqApplication::TqApplication() : Main_Thread_(std::this_thread::get_id())
{
}

TqApplication::~TqApplication()
{
    // A worker still waiting for the main thread must not wait on a loop that is gone.
    Terminate();
    // Terminate sets the flag first, so every waiting worker's given_up predicate is true by the
    // time it is notified.
    Wake_Waiting_Workers();
}

TqHandle TqApplication::Allocate_Handle(TqMessage_Handler handler)
{
    std::lock_guard lock(Lock_);
    TqHandle handle = Next_Handle_++;
    // The shared_ptr lets a delivery keep the handler alive after Release_Handle erases it from
    // the map.
    Handlers_[handle] = std::make_shared<TqMessage_Handler>(std::move(handler));
    return handle;
}

void TqApplication::Release_Handle(TqHandle handle)
{
    std::lock_guard lock(Lock_);
    Handlers_.erase(handle);
    // Sync_Calls_ are not tied to a handle and stay queued.
    std::erase_if(Queue_, [handle](const Posted& p) { return p.Message.Handle == handle; });
    std::erase_if(Timers_, [handle](const Timer& t) { return t.Handle == handle; });
}

bool TqApplication::Post_Message(TqHandle handle, uint32_t msg, uint64_t wparam, int64_t lparam)
{
    std::lock_guard lock(Lock_);
    // Checked under the same lock that Release_Handle takes, so a message for a released handle is
    // either refused here or erased there.
    if (Handlers_.count(handle) == 0)
        return false;
    Posted posted;
    posted.Seq = Next_Seq_++;
    posted.Message = TqMessage{handle, msg, wparam, lparam, 0};
    Queue_.push_back(std::move(posted));
    Wake_Locked();
    return true;
}

bool TqApplication::Post_Call(TqHandle handle, std::function<void()> call)
{
    std::lock_guard lock(Lock_);
    // Handle 0 means no target: Deliver_Posted runs such a call without looking up a handler.
    if (!call || (handle != 0 && Handlers_.count(handle) == 0))
        return false;
    Posted posted;
    posted.Seq = Next_Seq_++;
    posted.Message.Handle = handle;
    posted.Call = std::move(call);
    Queue_.push_back(std::move(posted));
    Wake_Locked();
    return true;
}

int64_t TqApplication::Send_Message(TqHandle handle, uint32_t msg, uint64_t wparam, int64_t lparam)
{
    TqMessage message{handle, msg, wparam, lparam, 0};
    // The lambda captures message by reference, so the handler's Result lands in the value
    // returned. A missing handle, or a worker whose Synchronize gives up once the application
    // terminates, leaves Result at 0.
    auto deliver = [&] {
        std::shared_ptr<TqMessage_Handler> handler;
        {
            std::lock_guard lock(Lock_);
            handler = Handler_Of(handle);
        }
        if (handler)
            Deliver(*handler, message);
    };
    if (Is_Main_Thread())
        deliver();
    else
        Synchronize(deliver);
    return message.Result;
}

bool TqApplication::Set_Timer(TqHandle handle, uint32_t id, int64_t interval_ms, bool repeat)
{
    // A negative interval is refused, and the clamp turns 0 into 1.
    if (interval_ms < 0)
        return false;
    interval_ms = std::clamp<int64_t>(interval_ms, 1, Max_Interval_Ms);
    std::lock_guard lock(Lock_);
    if (Handlers_.count(handle) == 0)
        return false;
    // Re-arming reuses the slot and takes a new Generation. A due entry already collected this
    // turn, and the rescheduling after a handler that is still running, then both ignore the
    // timer, so the new arming stands.
    Timer* timer = Find_Timer(handle, id);
    if (!timer) {
        Timers_.push_back(Timer{});
        timer = &Timers_.back();
    }
    *timer = Timer{handle, id, interval_ms, repeat, false, Next_Generation_++, Timer_Now_Ms() + interval_ms};
    Wake_Locked();
    return true;
}

bool TqApplication::Kill_Timer(TqHandle handle, uint32_t id)
{
    std::lock_guard lock(Lock_);
    return std::erase_if(Timers_, [&](const Timer& t) { return t.Handle == handle && t.Id == id; })
           != 0;
}

bool TqApplication::Timer_Is_Set(TqHandle handle, uint32_t id) const
{
    std::lock_guard lock(Lock_);
    return std::any_of(Timers_.begin(), Timers_.end(),
                       [&](const Timer& t) { return t.Handle == handle && t.Id == id; });
}

bool TqApplication::Synchronize(const std::function<void()>& call, const std::atomic<bool>* abandon)
{
    if (!call)
        return false;
    // Only the main thread runs Sync_Calls_, so a main-thread caller waiting for its own queued
    // call would never wake.
    if (Is_Main_Thread()) {
        try {
            call();
        } catch (...) {
        }
        return true;
    }
    // Shared so that the waiter and the main thread each hold the entry. The waiter may return and
    // drop its copy while the main thread still runs the call and sets Done on its own copy.
    auto entry = std::make_shared<Sync_Call>();
    entry->Call = call;
    std::unique_lock lock(Lock_);
    auto given_up = [&] { return (abandon && abandon->load()) || Terminated_.load(); };
    if (given_up())
        return false;
    Sync_Calls_.push_back(entry);
    Wake_Locked();
    // A stop may come from inside the call itself (its handler frees the thread that waits here),
    // and the stopper then waits for this worker: so even a started call is given up. The main
    // thread finishes it on its own copy.
    Sync_Done_.wait(lock, [&] { return entry->Done || given_up(); });
    if (entry->Done)
        return true;
    // This removes the entry only if the main thread has not popped it yet. If the call has
    // already started, it is not in the queue and runs to the end anyway.
    std::erase(Sync_Calls_, entry);
    return false;
}

void TqApplication::Wake_Waiting_Workers()
{
    { std::lock_guard lock(Lock_); }
    Sync_Done_.notify_all();
}

void TqApplication::Process_Messages()
{
    if (!Is_Main_Thread())
        return;
    // The loop stops early at the first turn that handled nothing.
    for (int turn = 0; turn < Max_Turns_Per_Process; ++turn)
        if (!Dispatch_Turn())
            break;
}

bool TqApplication::Run_Until(const std::function<bool()>& done, int64_t timeout_ms)
{
    if (!Is_Main_Thread())
        return false;
    Clock::time_point deadline = timeout_ms < 0 ? Clock::time_point::max()
                                                : Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (done && done())
            return true;
        if (Terminated() || Clock::now() >= deadline)
            return false;
        // After an idle turn, done is checked once more before sleeping.
        if (Dispatch_Turn())
            continue;
        if (done && done())
            return true;
        // Next_Wait_Ms gives -1 only when there is neither a deadline nor an armed timer outside
        // its handler.
        Source_->Wait(Next_Wait_Ms(deadline));
    }
}

void TqApplication::Run()
{
    Run_Until(nullptr);
}

void TqApplication::Terminate()
{
    Terminated_.store(true);
    std::lock_guard lock(Lock_);
    Wake_Locked();
}

void TqApplication::Wake()
{
    std::lock_guard lock(Lock_);
    Wake_Locked();
}

void TqApplication::Set_Timer_Clock(TqClock* clock)
{
    Timer_Clock_.store(clock ? clock : &TqClock::System());
    Wake();
}

void TqApplication::Set_Event_Source(TqEvent_Source* source)
{
    std::lock_guard lock(Lock_);
    Source_ = source ? source : &Default_Source_;
    // Whatever arrived while the old source was in place must not wait for the next event.
    Wake_Locked();
}

bool TqApplication::Dispatch_Turn()
{
    uint64_t last_seq;
    {
        std::lock_guard lock(Lock_);
        // Messages posted from here on carry higher numbers and wait for the next turn.
        last_seq = Next_Seq_ - 1;
    }
    // Each step is written before "|| handled" so that it runs even when an earlier step already
    // handled something. With the operands reversed, short-circuiting would skip it.
    bool handled = Run_Sync_Calls();
    handled = Deliver_Posted(last_seq) || handled;
    handled = Fire_Due_Timers() || handled;
    handled = Source_->Dispatch_Pending() || handled;
    return handled;
}

bool TqApplication::Run_Sync_Calls()
{
    size_t pending;
    {
        std::lock_guard lock(Lock_);
        // Only the calls present at the start of the turn run. The break covers a waiter that gave
        // up and erased its entry in the meantime.
        pending = Sync_Calls_.size();
    }
    bool handled = false;
    for (size_t i = 0; i < pending; ++i) {
        std::shared_ptr<Sync_Call> entry;
        {
            std::lock_guard lock(Lock_);
            if (Sync_Calls_.empty())
                break;
            entry = Sync_Calls_.front();
            Sync_Calls_.pop_front();
        }
        try {
            entry->Call();
        } catch (...) {
        }
        {
            std::lock_guard lock(Lock_);
            // Done is set under the lock so the waiter's predicate reads it consistently.
            // notify_all wakes every waiting worker, and each one checks its own entry.
            entry->Done = true;
        }
        Sync_Done_.notify_all();
        handled = true;
    }
    return handled;
}

bool TqApplication::Deliver_Posted(uint64_t last_seq)
{
    bool handled = false;
    for (;;) {
        Posted posted;
        std::shared_ptr<TqMessage_Handler> handler;
        {
            std::lock_guard lock(Lock_);
            // Messages posted during this turn wait for the next one; the queue is bounded by
            // the sequence number taken at the start of the turn.
            if (Queue_.empty() || Queue_.front().Seq > last_seq)
                break;
            posted = std::move(Queue_.front());
            Queue_.pop_front();
            TqHandle handle = posted.Message.Handle;
            // Release_Handle already removes queued entries, but a handle released after this turn
            // began is skipped here without counting as handled.
            if (handle != 0) {
                auto found = Handlers_.find(handle);
                if (found == Handlers_.end())
                    continue;
                handler = found->second;
            }
        }
        handled = true;
        if (posted.Call) {
            try {
                posted.Call();
            } catch (...) {
            }
        } else {
            // A message always has a nonzero, registered handle, because Post_Message requires one
            // and handles start at 1. So handler is set here.
            Deliver(*handler, posted.Message);
        }
    }
    return handled;
}

bool TqApplication::Fire_Due_Timers()
{
    struct Due_Timer {
        TqHandle Handle;
        uint32_t Id;
        uint64_t Generation;
    };
    std::vector<Due_Timer> due;
    {
        std::lock_guard lock(Lock_);
        // The due list is collected under the lock and fired after the lock is released. Each
        // entry carries its generation so that changes made by earlier handlers can be detected.
        int64_t now = Timer_Now_Ms();
        for (const Timer& t : Timers_)
            if (!t.In_Handler && t.Due_Ms <= now)
                due.push_back({t.Handle, t.Id, t.Generation});
    }
    for (const Due_Timer& t : due)
        Fire_Timer(t.Handle, t.Id, t.Generation);
    return !due.empty();
}

void TqApplication::Fire_Timer(TqHandle handle, uint32_t id, uint64_t generation)
{
    std::shared_ptr<TqMessage_Handler> handler;
    bool repeat;
    {
        std::lock_guard lock(Lock_);
        // An earlier handler of this turn may have killed or re-armed the timer.
        Timer* timer = Find_Timer(handle, id);
        if (!timer || timer->Generation != generation || timer->In_Handler)
            return;
        repeat = timer->Repeat;
        handler = Handler_Of(handle);
        // A one-shot timer is removed before its handler runs, so Timer_Is_Set is false inside
        // that handler and it can re-arm the same id.
        if (!handler || !repeat)
            std::erase_if(Timers_, [&](const Timer& t) { return t.Handle == handle && t.Id == id; });
        else
            timer->In_Handler = true;
    }
    if (!handler)
        return;
    TqMessage message{handle, qm_Timer, id, 0, 0};
    Deliver(*handler, message);
    if (!repeat)
        return;
    std::lock_guard lock(Lock_);
    Timer* timer = Find_Timer(handle, id);
    if (timer && timer->Generation == generation) {
        timer->In_Handler = false;
        // The next due time is counted from the end of the handler. With an interval of 100 ms and
        // a handler that takes 30 ms, the timer fires again 100 ms after the handler returns.
        // Missed ticks are never made up.
        timer->Due_Ms = Timer_Now_Ms() + timer->Interval_Ms;
    }
}

int TqApplication::Next_Wait_Ms(Clock::time_point deadline) const
{
    // Rounded up, so a remaining 0.4 ms becomes 1 ms rather than a wake just before the deadline.
    int64_t wait = deadline == Clock::time_point::max()
                       ? -1
                       : std::max<int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count());
    {
        std::lock_guard lock(Lock_);
        const TqClock& clock = *Timer_Clock_.load();
        int64_t now = clock.Now_Ms();
        for (const Timer& t : Timers_) {
            if (t.In_Handler)
                continue;
            // Real_Ms turns the span left on the timer clock into the wait passed to the source.
            int64_t timer_wait = clock.Real_Ms(t.Due_Ms - now);
            wait = wait < 0 ? timer_wait : std::min(wait, timer_wait);
        }
    }
    if (wait < 0)
        return -1;
    return int(std::clamp<int64_t>(wait, 0, Max_Interval_Ms));
}

std::shared_ptr<TqMessage_Handler> TqApplication::Handler_Of(TqHandle handle) const
{
    // The lock is held by the caller.
    auto found = Handlers_.find(handle);
    return found == Handlers_.end() ? nullptr : found->second;
}

TqApplication::Timer* TqApplication::Find_Timer(TqHandle handle, uint32_t id)
{
    for (Timer& t : Timers_)
        if (t.Handle == handle && t.Id == id)
            return &t;
    return nullptr;
}

void TqApplication::Wake_Locked()
{
    // Called with Lock_ held, which Set_Event_Source also takes when it replaces Source_.
    Source_->Wake();
}

void TqApplication::Deliver(TqMessage_Handler& handler, TqMessage& message)
{
    try {
        handler(message);
    } catch (...) {
    }
}

TqApplication& Application()
{
    // Never destroyed: components in static storage may still release handles at exit.
    static TqApplication* application = new TqApplication();
    return *application;
}

void Process_Messages()
{
    Application().Process_Messages();
}
