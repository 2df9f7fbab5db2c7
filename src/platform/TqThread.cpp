/*
 * Runs OnExecute and then After_Exec_Under_Thread on one worker std::thread. It then posts a call
 * to the component's handle, so Worker_Ended joins the worker and fires After_Exec_On_App_Thread
 * on the main thread. Stopping is cooperative: Request_Stop sets Stop_, wakes
 * Sleep_Unless_Stopped, and Terminate waits for the worker to leave. During a run, the owner's
 * components carry a thread flag, cleared once the run is collected.
 */
#include "platform/TqThread.h"

#include "platform/Log.h"
#include "platform/Message_Box.h"

#include <chrono>
#include <system_error>

namespace {

// Set only on a worker while its body runs, so Current gives the calling thread's TqThread, or
// nullptr.
thread_local TqThread* Current_Worker = nullptr;

}  // namespace

TqThread::TqThread(TComponent* owner) : TqComponent(owner)
{
}

TqThread::~TqThread()
{
    // This joins the worker unless the destructor runs on the worker itself; only then is the
    // thread still joinable and detached.
    Terminate_NOW_With_Memory_Leak();
    // Freed from its own work: nobody can wait for the worker any more.
    if (Worker_.joinable())
        Worker_.detach();
}

void TqThread::Set_Command_For_Thread(uint16_t command)
{
    if (Thread_Is_Running()) {
        std::u16string text = u"YOU CANNOT SET \"" + Name() + u".Command_For_Thread\" inside the thread procedure (event)";
        Write_Log(text);
        PopupMessage(text);
        return;
    }
    FCommand = command;
}

bool TqThread::Execute_Thread()
{
    if (Thread_Is_Running())
        return false;
    // A run that has ended but is not yet collected by Worker_Ended leaves a joinable thread. It
    // is joined here, but never from that thread itself, which would deadlock.
    if (Worker_.joinable()) {
        if (Worker_.get_id() == std::this_thread::get_id())
            return false;
        Worker_.join();  // the previous run has ended; its thread is finishing
    }
    Stop_ = false;
    Running_ = true;
    Set_Thread_Flags();
    try {
        Worker_ = std::thread([this] { Thread_Body(); });
    } catch (const std::system_error&) {
        Running_ = false;
        Clear_Thread_Flags();
        return false;
    }
    return true;
}

void TqThread::Terminate_NOW_With_Memory_Leak()
{
    Request_Stop();
    // Joining the worker from itself would deadlock, so in that case the function returns early
    // with the flags still set.
    if (Worker_.joinable()) {
        if (Worker_.get_id() == std::this_thread::get_id())
            return;
        Worker_.join();
    }
    Running_ = false;
    Clear_Thread_Flags();
}

void TqThread::Request_Stop()
{
    {
        std::lock_guard lock(Sleep_Lock_);
        Stop_ = true;
    }
    Sleep_Signal_.notify_all();
    Application().Wake_Waiting_Workers();
}

bool TqThread::Sleep_Unless_Stopped(int64_t ms)
{
    std::unique_lock lock(Sleep_Lock_);
    // The predicate returns at once when Stop_ is already set. Because Request_Stop sets Stop_
    // under the same lock, no stop is missed. The result is true when the full time passed without
    // a stop.
    if (ms > 0)
        Sleep_Signal_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return Stop_.load(); });
    return !Stop_.load();
}

bool TqThread::Sync_With_App_GUI(const std::function<void()>& method)
{
    // A thread using Direct_OS_Threading_API does not synchronise with the GUI, and neither does
    // one whose run has ended.
    if (!method || !Thread_Is_Running() || Direct_OS_Threading_API)
        return false;
    return Application().Synchronize(method, &Stop_);
}

bool TqThread::Sync_Notify_Event_With_App_GUI(const TNotifyEvent& event)
{
    if (!event)
        return false;
    return Sync_With_App_GUI([this, event] { event(this); });
}

void TqThread::PopupMessage(const std::u16string& content, const std::u16string& title, bool english)
{
    if (Direct_OS_Threading_API && !Application().Is_Main_Thread()) {
        Write_Log(content);
        return;
    }
    // By value: a message box is a nested loop, and the thread may be stopped while it shows.
    Application().Synchronize([content, title, english] { Show_Message(content, title, english); }, &Stop_);
}

TqThread* TqThread::Current()
{
    return Current_Worker;
}

void TqThread::Thread_Body()
{
    Current_Worker = this;
    Run_Guarded([this] {
        if (OnExecute)
            OnExecute(this);
    }, u"Exception on TqThread.OnExecute ");
    Run_Guarded([this] {
        if (After_Exec_Under_Thread)
            After_Exec_Under_Thread();
    }, u"Exception on TqThread.After_Exec_Under_Thread ");
    Current_Worker = nullptr;
    bool stopped = Stop_.load();
    Running_ = false;
    Post_Call([this, stopped] { Worker_Ended(stopped); });
}

void TqThread::Run_Guarded(const std::function<void()>& step, const char16_t* label)
{
    try {
        step();
    } catch (...) {
        PopupMessage(label + Name());
    }
}

void TqThread::Worker_Ended(bool stopped)
{
    // A new run may have started before this call arrives; then the worker and flags belong to it
    // and are left alone.
    if (!Thread_Is_Running()) {
        if (Worker_.joinable())
            Worker_.join();
        Clear_Thread_Flags();
    }
    // A run that was stopped ends quietly, as a killed thread would.
    if (stopped || !After_Exec_On_App_Thread)
        return;
    // The event may free this thread: it runs from a copy, and the thread is not touched after it
    // unless it still lives.
    std::weak_ptr<void> alive = Alive_Token();
    TNotifyEvent event = After_Exec_On_App_Thread;
    try {
        event(this);
    } catch (...) {
        if (!alive.expired())
            PopupMessage(u"Exception on TqThread.After_Exec_On_App_Thread " + Name());
    }
}

void TqThread::Set_Thread_Flags()
{
    // Flags from an earlier parent are cleared first. The parent's alive token lets
    // Clear_Thread_Flags skip a parent that was freed meanwhile.
    Clear_Thread_Flags();
    TComponent* parent = rt_Set_Components_Thread_Flag_On_Parent ? rt_Set_Components_Thread_Flag_On_Parent : Owner();
    if (!parent)
        return;
    Flagged_Parent_ = parent;
    Flagged_Parent_Alive_ = parent->Alive_Token();
    Set_Components_Thread_Flag(parent, true);
}

void TqThread::Clear_Thread_Flags()
{
    if (Flagged_Parent_ && !Flagged_Parent_Alive_.expired())
        Set_Components_Thread_Flag(Flagged_Parent_, false);
    Flagged_Parent_ = nullptr;
    Flagged_Parent_Alive_.reset();
}

// True only on a TqThread worker whose stop was requested; false on any other thread.
bool Current_Thread_Stop_Requested()
{
    TqThread* current = TqThread::Current();
    return current && current->Stop_Requested();
}
