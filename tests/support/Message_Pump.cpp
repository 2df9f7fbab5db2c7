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

void Pump_For(int64_t ms)
{
    Application().Run_Until(nullptr, ms);
}
