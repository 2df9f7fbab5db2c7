#include "platform/os/TqTermination_Signals.h"

#include <windows.h>

#include <atomic>
#include <csignal>

namespace {

// How long the handler of the console closing, log-off or shut-down holds the process: it ends when
// that handler returns, and the system allows only a few seconds anyway.
constexpr DWORD Closing_Wait_Ms = 20000;
constexpr DWORD No_Event = ~DWORD(0);

// Set by the handler, which touches nothing else; the reader waits for it.
HANDLE received_event = nullptr;
std::atomic<DWORD> received{No_Event};
std::atomic<bool> handler_set{false};

BOOL WINAPI On_Control(DWORD type)
{
    DWORD none = No_Event;
    received.compare_exchange_strong(none, type);
    SetEvent(received_event);
    if (type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT)
        Sleep(Closing_Wait_Ms);
    return TRUE;
}

void Remove_Handler()
{
    if (handler_set.exchange(false))
        SetConsoleCtrlHandler(On_Control, FALSE);
}

int Signal_Of(DWORD type)
{
    switch (type) {
    case CTRL_C_EVENT: return SIGINT;
    case CTRL_BREAK_EVENT: return SIGBREAK;
    default: return SIGTERM;
    }
}

}  // namespace

TqTermination_Signals::TqTermination_Signals(std::function<void(int signal)> on_signal)
    : on_signal_(std::move(on_signal))
{
    if (received_event || !(received_event = CreateEventW(nullptr, FALSE, FALSE, nullptr)))
        return;
    received = No_Event;
    if (!SetConsoleCtrlHandler(On_Control, TRUE)) {
        CloseHandle(received_event);
        received_event = nullptr;
        return;
    }
    handler_set = true;
    handle_ = Application().Allocate_Handle([](TqMessage&) {});
    reader_ = std::thread([this] { Read_Signals(); });
    watching_ = true;
}

TqTermination_Signals::~TqTermination_Signals()
{
    if (!watching_)
        return;
    Remove_Handler();
    SetEvent(received_event);
    reader_.join();
    Application().Release_Handle(handle_);
    CloseHandle(received_event);
    received_event = nullptr;
}

void TqTermination_Signals::Read_Signals()
{
    WaitForSingleObject(received_event, INFINITE);
    const DWORD type = received.load();
    if (type == No_Event)
        return;
    // From now on these events do what they did before: a second one is not held up by a closing
    // sequence that hangs.
    Remove_Handler();
    const int number = Signal_Of(type);
    Application().Post_Call(handle_, [this, number] { on_signal_(number); });
}
