#pragma once
// The console report of a benchmark program that also keeps each benchmark's real and CPU time per
// iteration (in the benchmark's own unit), so that the program can print its figures and ratios after
// the table.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

class Timing_Reporter : public benchmark::ConsoleReporter {
public:
    Timing_Reporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            real_[run.benchmark_name()] = run.GetAdjustedRealTime();
            cpu_[run.benchmark_name()] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The real (CPU) time of the first benchmark whose name begins with prefix; 0 when none ran.
    double Real(const std::string& prefix) const { return Time(real_, prefix); }
    double Cpu(const std::string& prefix) const { return Time(cpu_, prefix); }

private:
    static double Time(const std::map<std::string, double>& times, const std::string& prefix)
    {
        for (const auto& [name, time] : times)
            if (name.rfind(prefix, 0) == 0)
                return time;
        return 0;
    }

    std::map<std::string, double> real_;
    std::map<std::string, double> cpu_;
};

// Runs the benchmarks that the command line selects through reporter, then leaves a blank line before
// the figures the program prints.
inline void Run_Benchmarks(int argc, char** argv, Timing_Reporter& reporter)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n");
}
