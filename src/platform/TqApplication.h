#pragma once
// The application object: the one message loop of the process.
//
// Components register a handle with a message handler. Messages and calls posted to a handle, from
// any thread, are delivered on the main thread in the order they were posted, and dropped once the
// handle is released. Timers belong to a handle too. Worker threads hand a call to the main thread
// with Synchronize and wait until it has run. When there is nothing to do the loop sleeps on its
// event source, which any post, timer change or synchronous call wakes at once.
//
// Every operation except the posting ones, Synchronize, Wake and Terminate belongs to the main
// thread: the thread that first asked for Application().

#include "platform/TqClock.h"
#include "platform/TqEvent_Source.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

// Identifies a message target; 0 is never a valid handle.
using TqHandle = uint64_t;

struct TqMessage {
    TqHandle Handle = 0;
    uint32_t Msg = 0;
    uint64_t WParam = 0;
    int64_t LParam = 0;
    int64_t Result = 0;  // the handler's answer, returned by Send_Message
};

// Message numbers the loop and the components know.
inline constexpr uint32_t qm_Query_End_Session = 0x0011;
inline constexpr uint32_t qm_Timer = 0x0113;  // WParam: the timer's identifier
inline constexpr uint32_t qm_User = 0x0400;   // first number free for components' own messages

using TqMessage_Handler = std::function<void(TqMessage& message)>;

class TqApplication {
public:
    TqApplication();
    ~TqApplication();
    TqApplication(const TqApplication&) = delete;
    TqApplication& operator=(const TqApplication&) = delete;

    // Handles. Releasing one drops its queued messages and calls and stops its timers.
    TqHandle Allocate_Handle(TqMessage_Handler handler);
    void Release_Handle(TqHandle handle);

    // Any thread: queue a message (false when the handle does not exist) or a call. A call posted
    // to handle 0 always runs; one posted to a handle runs only while the handle exists.
    bool Post_Message(TqHandle handle, uint32_t msg, uint64_t wparam = 0, int64_t lparam = 0);
    bool Post_Call(TqHandle handle, std::function<void()> call);
    // Delivers at once on the main thread; from another thread through Synchronize. 0 when the
    // handle does not exist.
    int64_t Send_Message(TqHandle handle, uint32_t msg, uint64_t wparam = 0, int64_t lparam = 0);

    // Any thread: arms (or re-arms) timer `id` of a handle; it delivers qm_Timer after interval_ms
    // (at least 1), once or again and again. A repeating timer is never delivered again while its
    // handler still runs (for instance inside a nested loop). False for a missing handle or a
    // negative interval.
    bool Set_Timer(TqHandle handle, uint32_t id, int64_t interval_ms, bool repeat);
    bool Kill_Timer(TqHandle handle, uint32_t id);
    bool Timer_Is_Set(TqHandle handle, uint32_t id) const;

    // Runs the call on the main thread and returns when it has run (true). A worker passes its
    // stop flag as `abandon`: once that is set and Wake_Waiting_Workers called, the worker stops
    // waiting and the result is false; a call not started yet is dropped, a started one finishes
    // on the main thread (so a call that may outlive the wait captures by value). On the main
    // thread the call runs at once. Exceptions from the call are swallowed.
    bool Synchronize(const std::function<void()>& call, const std::atomic<bool>* abandon = nullptr);
    void Wake_Waiting_Workers();

    // Handles whatever is pending (synchronous calls, posted messages, due timers and the event
    // source's own events) without waiting. Does nothing on another thread.
    void Process_Messages();
    // A nested (modal) loop: runs until `done` gives true (result true), the application is
    // terminated or timeout_ms passes (negative: no time-out). `done` is checked after every turn;
    // another thread that makes it true must post something or call Wake.
    bool Run_Until(const std::function<bool()>& done, int64_t timeout_ms = -1);
    // The main loop: runs until Terminate.
    void Run();
    // Any thread: ends Run and every modal loop; timers of components stop at their next tick.
    void Terminate();
    bool Terminated() const { return Terminated_.load(); }
    // Any thread: makes the loop look at its queues and `done` predicates again.
    void Wake();

    bool Is_Main_Thread() const { return std::this_thread::get_id() == Main_Thread_; }

    // A window host plugs in its own source (not owned; nullptr restores the built-in one).
    void Set_Event_Source(TqEvent_Source* source);
    // Timers count time on this clock (not owned; nullptr restores the system clock), so that a test
    // can make an 80 ms timer due by moving its clock on. Timers already armed keep their due time.
    void Set_Timer_Clock(TqClock* clock);

private:
    using Clock = std::chrono::steady_clock;
    struct Posted {
        uint64_t Seq = 0;
        TqMessage Message;
        std::function<void()> Call;
    };
    struct Sync_Call {
        std::function<void()> Call;
        bool Done = false;
    };
    struct Timer {
        TqHandle Handle = 0;
        uint32_t Id = 0;
        int64_t Interval_Ms = 0;
        bool Repeat = false;
        bool In_Handler = false;
        uint64_t Generation = 0;
        int64_t Due_Ms = 0;  // on the timer clock
    };

    bool Dispatch_Turn();
    bool Run_Sync_Calls();
    bool Deliver_Posted(uint64_t last_seq);
    bool Fire_Due_Timers();
    void Fire_Timer(TqHandle handle, uint32_t id, uint64_t generation);
    int Next_Wait_Ms(Clock::time_point deadline) const;
    std::shared_ptr<TqMessage_Handler> Handler_Of(TqHandle handle) const;
    Timer* Find_Timer(TqHandle handle, uint32_t id);
    void Wake_Locked();
    static void Deliver(TqMessage_Handler& handler, TqMessage& message);

    int64_t Timer_Now_Ms() const { return Timer_Clock_.load()->Now_Ms(); }

    mutable std::mutex Lock_;
    std::condition_variable Sync_Done_;
    std::unordered_map<TqHandle, std::shared_ptr<TqMessage_Handler>> Handlers_;
    TqHandle Next_Handle_ = 1;
    std::deque<Posted> Queue_;
    uint64_t Next_Seq_ = 1;
    std::deque<std::shared_ptr<Sync_Call>> Sync_Calls_;
    std::vector<Timer> Timers_;
    uint64_t Next_Generation_ = 1;
    std::atomic<bool> Terminated_{false};
    std::thread::id Main_Thread_;
    TqEvent_Source Default_Source_;
    TqEvent_Source* Source_ = &Default_Source_;
    std::atomic<TqClock*> Timer_Clock_{&TqClock::System()};
};

// The process's application object, created by the first call (whose thread becomes the main one).
TqApplication& Application();

// Application().Process_Messages() as a plain function, for layers that take a message pump hook.
void Process_Messages();
