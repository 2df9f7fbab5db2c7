// Console control events reach the main thread as one call each. The system delivers an event by
// starting a thread of the process at the kernel's CtrlRoutine with the event's number; the test
// starts that thread itself, since a program under CTest has no console to press Ctrl+C in.

#include "platform/os/TqTermination_Signals.h"
#include "support/Message_Pump.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <csignal>

namespace {

std::atomic<int> handled_before{-1};

// Stands for the handlers that were there before (the last of which would end the process).
BOOL WINAPI Handler_Of_Before(DWORD type)
{
    handled_before = int(type);
    return TRUE;
}

// Delivers a console event the way the system does; false when this system has no CtrlRoutine.
bool Deliver(DWORD event)
{
    const auto routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernelbase.dll"), "CtrlRoutine")));
    HANDLE thread = routine ? CreateThread(nullptr, 0, routine, reinterpret_cast<void*>(uintptr_t(event)), 0, nullptr)
                            : nullptr;
    if (!thread)
        return false;
    const bool ended = WaitForSingleObject(thread, 10000) == WAIT_OBJECT_0;
    CloseHandle(thread);
    return ended;
}

class TqTermination_Signals_Test : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SetConsoleCtrlHandler(Handler_Of_Before, TRUE)); }
    void TearDown() override { SetConsoleCtrlHandler(Handler_Of_Before, FALSE); }
};

TEST_F(TqTermination_Signals_Test, EachEventBecomesOneCallOnTheMainThreadAndTheHandlersOfBeforeComeBack)
{
    struct Case {
        DWORD event;
        int signal;
    };
    for (const Case c : {Case{CTRL_C_EVENT, SIGINT}, Case{CTRL_BREAK_EVENT, SIGBREAK}}) {
        SCOPED_TRACE(c.event);
        handled_before = -1;
        int got = 0, calls = 0;
        TqTermination_Signals signals([&](int signal) { got = signal, ++calls; });
        ASSERT_TRUE(signals.Watching());
        ASSERT_TRUE(Deliver(c.event));
        EXPECT_TRUE(Pump_Until([&got] { return got != 0; }));
        EXPECT_EQ(got, c.signal);
        EXPECT_EQ(handled_before, -1);
        // The first event gave the handlers back: the next one goes where it went before.
        ASSERT_TRUE(Deliver(c.event));
        EXPECT_EQ(handled_before, int(c.event));
        EXPECT_TRUE(Pump_Past_Posted());
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(TqTermination_Signals_Test, TheHandlersOfBeforeComeBackWhenTheObjectIsFreed)
{
    {
        TqTermination_Signals signals([](int) {});
        ASSERT_TRUE(signals.Watching());
        // One object at a time.
        TqTermination_Signals second([](int) {});
        EXPECT_FALSE(second.Watching());
    }
    handled_before = -1;
    ASSERT_TRUE(Deliver(CTRL_BREAK_EVENT));
    EXPECT_EQ(handled_before, int(CTRL_BREAK_EVENT));
}

}  // namespace
