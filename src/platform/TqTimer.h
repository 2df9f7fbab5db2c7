#pragma once
// A self-re-arming timer whose handler never runs twice at once.
//
// Each tick is a single shot: the handler runs, and only when it has returned is the next tick
// armed, so the period runs from the end of one handler to the next tick and a handler that runs
// a nested loop is never entered again meanwhile. The handler runs on the main thread (OnQue), or
// on the timer's own worker thread (Que_On_Thread) when that is set.

#include "platform/TqComponent.h"
#include "platform/TqTags.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class TqThread;

class TqTimer : public TqComponent, public TqTags {
public:
    explicit TqTimer(TComponent* owner);
    ~TqTimer() override;

    // Seconds between the end of a handler and the next tick; 10 at creation. Negative values are
    // ignored.
    double Interval() const { return FInterval; }
    void Set_Interval(double seconds);

    TNotifyEvent OnQue;
    std::function<void(TqThread* thread)> Que_On_Thread;
    // The worker used for Que_On_Thread, created on first use.
    TqThread* Thread() const { return EThread.get(); }

    bool Timer_Is_ON() const { return Timer_Is_ON_; }
    bool Busy_On_Que() const { return Execute_Que_Busy_Flag_.load(); }
    bool Thread_Is_Running() const;

    uint16_t rt_Task = 0;
    // Whose components are flagged while the Que_On_Thread worker runs; the owner when null.
    TComponent* rt_Set_Components_Thread_Flag_On_Parent = nullptr;

    // Starts the timer: ticking until stopped, or once.
    void Run(bool once = false);
    // Stops it; with term_thread_if_exist a running Que_On_Thread worker is stopped and waited for.
    void Stop(bool term_thread_if_exist = false);

protected:
    bool Message_Handler(TqMessage& message) override;

private:
    void Tick();
    void Start_Worker();
    void Arm();
    void Handler_Ended();

    double FInterval = 10.0;
    std::unique_ptr<TqThread> EThread;
    bool Timer_Is_ON_ = false;
    bool Timer_Loop_ = false;
    std::atomic<bool> Execute_Que_Busy_Flag_{false};
    // Counts armings, so that a handler that armed the timer itself is noticed.
    uint64_t Arm_Count_ = 0;
    uint64_t Arm_Count_At_Tick_ = 0;
};
