#pragma once
// A worker thread with completion callbacks on the worker and on the main thread.
//
// OnExecute runs on a new thread, then After_Exec_Under_Thread; once the worker has ended,
// After_Exec_On_App_Thread runs on the main thread from the message loop. While the worker runs,
// every component owned (directly or further down) by the flag parent is told so through
// Set_Working_Under_Thread, so that tables and server clients report instead of showing dialogs.
//
// A thread cannot be killed safely here, so stopping is cooperative: Request_Stop sets a flag that
// the work checks (Stop_Requested, Sleep_Unless_Stopped, Current_Thread_Stop_Requested) and drops
// any hand-off to the main thread that has not started yet; Terminate_NOW_With_Memory_Leak then
// waits for the worker to end. Work must therefore wait in bounded steps.

#include "platform/TqComponent.h"
#include "platform/TqTags.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class TqThread : public TqComponent, public TqTags {
public:
    explicit TqThread(TComponent* owner);
    ~TqThread() override;

    // Runs the work on a plain thread that cannot hand calls to the main thread; its errors go to
    // the log instead of a message box.
    bool Direct_OS_Threading_API = false;
    TNotifyEvent OnExecute;
    std::function<void()> After_Exec_Under_Thread;
    TNotifyEvent After_Exec_On_App_Thread;
    // Whose components are flagged while the worker runs; the owner when null.
    TComponent* rt_Set_Components_Thread_Flag_On_Parent = nullptr;

    uint16_t Command_For_Thread() const { return FCommand.load(); }
    // Refused, with a message, while the thread runs.
    void Set_Command_For_Thread(uint16_t command);

    // Starts the work unless it already runs; true when a worker was started.
    bool Execute_Thread();
    bool Thread_Is_Running() const { return Running_.load(); }
    // Asks the work to end and waits until it has. Called from the worker itself it only asks.
    void Terminate_NOW_With_Memory_Leak();
    // Any thread: asks the work to end, without waiting.
    void Request_Stop();
    bool Stop_Requested() const { return Stop_.load(); }
    // Sleeps up to ms; false when a stop was asked for (at once, or during the sleep).
    bool Sleep_Unless_Stopped(int64_t ms);

    // Worker: runs the call on the main thread and waits for it; false when it did not run (the
    // thread does not run, is a plain thread, or was asked to stop). Errors in the call are ignored.
    bool Sync_With_App_GUI(const std::function<void()>& method);
    // The same for a notification, raised with this thread as sender.
    bool Sync_Notify_Event_With_App_GUI(const TNotifyEvent& event);
    // Shows a message box on the main thread (Show_Message).
    void PopupMessage(const std::u16string& content, const std::u16string& title = {}, bool english = false);

    // The TqThread whose work runs on the calling thread, or null.
    static TqThread* Current();

private:
    void Thread_Body();
    void Run_Guarded(const std::function<void()>& step, const char16_t* label);
    void Worker_Ended(bool stopped);
    void Set_Thread_Flags();
    void Clear_Thread_Flags();

    std::atomic<uint16_t> FCommand{0};
    std::thread Worker_;
    std::atomic<bool> Running_{false};
    std::atomic<bool> Stop_{false};
    std::mutex Sleep_Lock_;
    std::condition_variable Sleep_Signal_;
    // The parent whose components carry the flag now, while it lives.
    TComponent* Flagged_Parent_ = nullptr;
    std::weak_ptr<void> Flagged_Parent_Alive_;
};

// True when the calling thread is a TqThread's worker that was asked to stop: lower layers
// (socket waits) use it to cut their waits short.
bool Current_Thread_Stop_Requested();
