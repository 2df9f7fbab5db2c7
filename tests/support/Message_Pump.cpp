#include "support/Message_Pump.h"

#include "platform/TqApplication.h"

namespace {

// Generous: a loop that works returns long before this.
constexpr int64_t Patience_Ms = 5000;
constexpr int64_t Turn_Ms = 5;

}  // namespace

bool Pump_Until(const std::function<bool()>& done)
{
    for (int64_t waited = 0; waited < Patience_Ms; waited += Turn_Ms)
        if (Application().Run_Until(done, Turn_Ms))
            return true;
    return false;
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
