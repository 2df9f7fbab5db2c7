#pragma once
// Running the application's message loop from a test on the main thread.

#include <cstdint>
#include <functional>

// Pumps until done gives true, in 5 ms turns so that a flag set by a worker without waking the loop
// is seen too; false when it has not after about five seconds.
bool Pump_Until(const std::function<bool()>& done);
// Lets whatever is due run, for ms milliseconds.
void Pump_For(int64_t ms);
