#include "platform/TqTimer.h"

#include "platform/Free_And_Nil.h"
#include "platform/Message_Box.h"
#include "platform/TqThread.h"

#include <algorithm>

namespace {

// The loop's timer identifier that the timer uses on its own handle.
constexpr uint32_t Tick_Timer_Id = 1;
constexpr double Max_Interval_Ms = 2147483647.0;

}  // namespace

TqTimer::TqTimer(TComponent* owner) : TqComponent(owner)
{
}

TqTimer::~TqTimer()
{
    Stop(false);
    Free_And_NIL(EThread);
}

void TqTimer::Set_Interval(double seconds)
{
    if (seconds >= 0 && seconds != FInterval)
        FInterval = seconds;
}

bool TqTimer::Thread_Is_Running() const
{
    return EThread && EThread->Thread_Is_Running();
}

void TqTimer::Run(bool once)
{
    if (once && Busy_On_Que())
        Show_Message(u"You cannot use TqTimer.Run(once) inside timer event !");
    if (Timer_Is_ON_)
        Stop();
    if (!(FInterval > 0) || (!OnQue && !Que_On_Thread)) {
        Stop();
        return;
    }
    Timer_Loop_ = !once;
    Arm();
}

void TqTimer::Stop(bool term_thread_if_exist)
{
    Timer_Is_ON_ = false;
    Timer_Loop_ = false;
    Application().Kill_Timer(Window_Handle(), Tick_Timer_Id);
    if (term_thread_if_exist && EThread) {
        EThread->Terminate_NOW_With_Memory_Leak();
        Execute_Que_Busy_Flag_ = false;
    }
}

bool TqTimer::Message_Handler(TqMessage& message)
{
    if (message.Msg != qm_Timer || message.WParam != Tick_Timer_Id)
        return false;
    Tick();
    return true;
}

void TqTimer::Tick()
{
    if ((!OnQue && !Que_On_Thread) || Application().Terminated()) {
        Stop();
        return;
    }
    Application().Kill_Timer(Window_Handle(), Tick_Timer_Id);
    // The running handler arms the next tick when it ends.
    if (Busy_On_Que())
        return;
    Arm_Count_At_Tick_ = Arm_Count_;
    if (Que_On_Thread) {
        Start_Worker();
        return;
    }
    Execute_Que_Busy_Flag_ = true;
    // The handler may free the timer, and with it OnQue: it runs from a copy.
    std::weak_ptr<void> alive = Alive_Token();
    TNotifyEvent handler = OnQue;
    try {
        handler(this);
    } catch (...) {
    }
    if (alive.expired())
        return;
    Execute_Que_Busy_Flag_ = false;
    Handler_Ended();
}

void TqTimer::Start_Worker()
{
    if (!EThread)
        EThread = std::make_unique<TqThread>(this);
    EThread->rt_Set_Components_Thread_Flag_On_Parent =
        rt_Set_Components_Thread_Flag_On_Parent ? rt_Set_Components_Thread_Flag_On_Parent : Owner();
    // The worker gets its own copy: the main thread may change Que_On_Thread meanwhile.
    EThread->OnExecute = [work = Que_On_Thread](TComponent* sender) { work(static_cast<TqThread*>(sender)); };
    EThread->After_Exec_On_App_Thread = [this](TComponent*) {
        Execute_Que_Busy_Flag_ = false;
        Handler_Ended();
    };
    Execute_Que_Busy_Flag_ = true;
    if (!EThread->Execute_Thread()) {
        Execute_Que_Busy_Flag_ = false;
        Handler_Ended();
    }
}

void TqTimer::Arm()
{
    double ms = std::clamp(FInterval * 1000.0, 0.0, Max_Interval_Ms);
    Timer_Is_ON_ = Application().Set_Timer(Window_Handle(), Tick_Timer_Id, int64_t(ms), false);
    ++Arm_Count_;
}

void TqTimer::Handler_Ended()
{
    if (Timer_Is_ON_ && Timer_Loop_) {
        Arm();
        return;
    }
    // A handler that ran the timer once more keeps that tick; if the tick came while the handler
    // still ran, it was swallowed and is armed again here.
    bool armed_by_handler = Timer_Is_ON_ && Arm_Count_ != Arm_Count_At_Tick_;
    if (!armed_by_handler)
        Stop();
    else if (!Application().Timer_Is_Set(Window_Handle(), Tick_Timer_Id))
        Arm();
}
