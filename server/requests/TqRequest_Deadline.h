#pragma once
// The time a request batch may take on its worker, from its parse to its answer. A batch that is
// still at work when the time is up is abandoned (and rolled back) with an error answer, so that no
// document can hold a worker for long. The clock is read only every few checks, so checking per
// element or row costs nothing; tests give a clock of their own.

#include <chrono>
#include <functional>

class TqRequest_Deadline {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // A null clock stands for the steady clock.
    TqRequest_Deadline(Clock clock, std::chrono::seconds allowed);

    // True once the time is up, and from then on.
    bool Passed();
    std::chrono::seconds Allowed() const { return allowed_; }

private:
    static constexpr unsigned Checks_Per_Reading = 16;

    Clock clock_;
    std::chrono::seconds allowed_;
    std::chrono::steady_clock::time_point end_;
    unsigned checks_ = 0;
    bool passed_ = false;
};
