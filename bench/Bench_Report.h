#pragma once
// What every benchmark prints after Google Benchmark's table: each figure beside its baseline from
// the same run and their ratio, on lines of their own, so that a reader never divides by hand:
//
//   figure:   table sort of 1,000,000 rows by Category then Application Name: 612.3 ms CPU
//   baseline: SQLite SELECT ... ORDER BY, every moved column read: 2104.7 ms CPU
//   ratio:    figure / baseline = 0.291 (target at most 0.333: at least 3x faster)
//
// Results are found by a benchmark's name or its beginning. Times are per iteration, in the unit the
// caller asks for; counters are as the benchmark set them.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>

class Bench_Reporter : public benchmark::ConsoleReporter {
public:
    Bench_Reporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                runs_[run.benchmark_name()] = run;
        ConsoleReporter::ReportRuns(runs);
    }

    // Seconds per iteration, wall or CPU; 0 when the benchmark did not run.
    double Real_Seconds(const std::string& prefix) const { return Seconds(prefix, false); }
    double Cpu_Seconds(const std::string& prefix) const { return Seconds(prefix, true); }
    double Counter(const std::string& prefix, const std::string& name) const
    {
        const Run* run = Find(prefix);
        if (!run)
            return 0;
        const auto found = run->counters.find(name);
        return found == run->counters.end() ? 0 : double(found->second);
    }

private:
    // The benchmark of that name, or else the first whose name begins with it.
    const Run* Find(const std::string& prefix) const
    {
        if (const auto exact = runs_.find(prefix); exact != runs_.end())
            return &exact->second;
        for (const auto& [name, run] : runs_)
            if (name.rfind(prefix, 0) == 0)
                return &run;
        return nullptr;
    }
    double Seconds(const std::string& prefix, bool cpu) const
    {
        const Run* run = Find(prefix);
        if (!run || run->iterations == 0)
            return 0;
        return (cpu ? run->cpu_accumulated_time : run->real_accumulated_time) / double(run->iterations);
    }

    std::map<std::string, Run> runs_;
};

// One comparison: the figure, its baseline and figure / baseline, with the target for that ratio.
// Nothing is printed for a side that did not run.
inline void Print_Comparison(const std::string& figure_label, double figure, const std::string& baseline_label,
                             double baseline, const std::string& unit, const std::string& target)
{
    if (figure <= 0 || baseline <= 0)
        return;
    std::printf("figure:   %s: %.4g %s\n", figure_label.c_str(), figure, unit.c_str());
    std::printf("baseline: %s: %.4g %s\n", baseline_label.c_str(), baseline, unit.c_str());
    std::printf("ratio:    figure / baseline = %.3f (%s)\n\n", figure / baseline, target.c_str());
}

// Runs the benchmarks the command line selects, then prints the comparisons.
inline int Run_Benchmarks(int argc, char** argv, const std::function<void(const Bench_Reporter&)>& compare)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Bench_Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n");
    compare(reporter);
    return 0;
}
