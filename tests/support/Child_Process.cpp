/*
 * Splits the child's output into lines within a deadline and keeps any bytes past a line break for
 * the next call. It also reports whether the child still runs.
 */
#include "support/Child_Process.h"

std::optional<std::string> Child_Process::Read_Line(std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (true) {
        const size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        char buffer[256];
        // Once the deadline has passed, nothing more is read and the call returns nothing, even if
        // output was about to arrive.
        const size_t got = left.count() > 0 ? Read_Some(buffer, sizeof buffer, left) : 0;
        if (got == 0)
            return std::nullopt;
        pending_.append(buffer, got);
    }
}

bool Child_Process::Running() { return pid_ > 0 && !Wait(std::chrono::milliseconds(0)); }
