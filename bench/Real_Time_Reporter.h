#pragma once
// The console reporter that also keeps each benchmark's real time per iteration (in the benchmark's
// own unit), so that a program can print its ratios after the table.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <map>
#include <string>
#include <vector>

class Real_Time_Reporter : public benchmark::ConsoleReporter {
public:
    Real_Time_Reporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                real_[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    // The time of the first benchmark whose name begins with prefix; 0 when none ran.
    double Time(const std::string& prefix) const
    {
        for (const auto& [name, time] : real_)
            if (name.rfind(prefix, 0) == 0)
                return time;
        return 0;
    }

private:
    std::map<std::string, double> real_;
};
