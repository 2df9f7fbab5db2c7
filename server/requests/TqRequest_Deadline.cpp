/*
 * Fixes the end time once, from the given clock or the steady clock, and reads the clock only on
 * every sixteenth Passed call.
 */
#include "server/requests/TqRequest_Deadline.h"

TqRequest_Deadline::TqRequest_Deadline(Clock clock, std::chrono::seconds allowed)
    : clock_(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })),
      allowed_(allowed),
      end_(clock_() + allowed)
{
}

bool TqRequest_Deadline::Passed()
{
    if (!passed_ && ++checks_ % Checks_Per_Reading == 0)
        passed_ = clock_() >= end_;
    return passed_;
}
