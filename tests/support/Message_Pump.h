#pragma once
// Running the application's message loop from a test on the main thread.

#include <cstdint>
#include <functional>

// Pumps until done gives true, in short turns so that a flag set by a worker without waking the loop
// is seen too; false when it has not after about patience_ms.
bool Pump_Until(const std::function<bool()>& done, int64_t patience_ms = 5000);
// Positive ends for "nothing more happens": pumps until a call posted now has run, so everything
// posted before it has been handled; or until a one-shot timer armed now for ms milliseconds has
// fired, so every timer due before it has had its turn.
bool Pump_Past_Posted();
bool Pump_Past_Timer(int64_t ms);
