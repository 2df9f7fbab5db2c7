/*
 * Runs the application's message loop from the test thread in 2 ms turns against a deadline. Two
 * sentinel waits are built on it: one for a posted call and one for a one-shot timer.
 */
#include "support/Message_Pump.h"

#include "platform/TqApplication.h"

#include <chrono>

namespace {

constexpr int64_t Turn_Ms = 2;

}  // namespace

bool Pump_Until(const std::function<bool()>& done, int64_t patience_ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(patience_ms);
    // The deadline is checked only after a turn, so done is offered at least one turn even with a
    // patience of zero.
    while (!Application().Run_Until(done, Turn_Ms))
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
    return true;
}

bool Pump_Past_Posted()
{
    bool ran = false;
    Application().Post_Call(0, [&ran] { ran = true; });
    return Pump_Until([&ran] { return ran; });
}

bool Pump_Past_Timer(int64_t ms)
{
    bool fired = false;
    const TqHandle sentinel = Application().Allocate_Handle([&fired](TqMessage&) { fired = true; });
    Application().Set_Timer(sentinel, 1, ms, false);
    const bool done = Pump_Until([&fired] { return fired; });
    Application().Release_Handle(sentinel);
    return done;
}
