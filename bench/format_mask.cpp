// The display masks and the lenient date parser run for every cell a grid shows or a user types, so
// they are measured beside what the C library does for the same job in the same run: snprintf for a
// number, strftime for a date-time, sscanf for a day/month/year text.

#include "platform/Date_Time.h"
#include "platform/Dates.h"
#include "platform/Format.h"

#include "Bench_Report.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>

namespace {

const Extended Values[] = {0.5L, 1234.5L, -98765.4321L, 123456789.125L, 0.004L, 42.0L, -0.75L, 1e9L};

void Format_Float_Money(benchmark::State& state)
{
    size_t i = 0;
    // Each pass formats the next amount: Values[i++ % 8] runs through the eight entries and wraps
    // to 0.5 on the ninth pass, so the array must keep exactly eight values.
    for (auto _ : state)
        benchmark::DoNotOptimize(Format_Float(u"###,###,###,###,##0.00", Values[i++ % 8]));
}
BENCHMARK(Format_Float_Money);

void Baseline_Snprintf_Money(benchmark::State& state)
{
    char buffer[64];
    size_t i = 0;
    for (auto _ : state) {
        // The apostrophe flag asks POSIX printf to group thousands by the locale's LC_NUMERIC;
        // under the default C locale no separator is printed.
        std::snprintf(buffer, sizeof buffer, "%'.2Lf", Values[i++ % 8]);
        benchmark::DoNotOptimize(buffer);
    }
}
BENCHMARK(Baseline_Snprintf_Money);

void Format_Date_Time_Stamp(benchmark::State& state)
{
    // The moment is built once, outside the loop, so only the formatting is timed; 29 February
    // 2024 is a leap day.
    TDateTime moment = Encode_Date(2024, 2, 29) + Encode_Time(10, 20, 30, 500);
    for (auto _ : state)
        benchmark::DoNotOptimize(Format_Date_Time(u"DD/MM/YYYY HH:NN:SS.ZZZ", moment));
}
BENCHMARK(Format_Date_Time_Stamp);

void Baseline_Strftime_Stamp(benchmark::State& state)
{
    time_t now = 1709202030;
    tm parts{};
    // The broken-down time is filled once, before the loop, so the timed work is strftime alone,
    // as on the Format_Date_Time side.
    gmtime_r(&now, &parts);
    char buffer[64];
    for (auto _ : state) {
        std::strftime(buffer, sizeof buffer, "%d/%m/%Y %H:%M:%S", &parts);
        benchmark::DoNotOptimize(buffer);
    }
}
BENCHMARK(Baseline_Strftime_Stamp);

void Parse_Date_Day_First(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Parse_Date(u"29/02/2024", qe_Day_Month_Year));
}
BENCHMARK(Parse_Date_Day_First);

void Baseline_Sscanf_Date(benchmark::State& state)
{
    for (auto _ : state) {
        int day = 0, month = 0, year = 0;
        std::sscanf("29/02/2024", "%d/%d/%d", &day, &month, &year);
        // Encode_Date is included so that the baseline, like Parse_Date, ends with a date value
        // rather than three integers.
        benchmark::DoNotOptimize(Encode_Date(year, month, day));
    }
}
BENCHMARK(Baseline_Sscanf_Date);

void Compare(const Bench_Reporter& report)
{
    // Scales each benchmark's reported CPU seconds to nanoseconds, the "ns" unit that every
    // comparison below is given.
    const auto ns = [&](const char* name) { return report.Cpu_Seconds(name) * 1e9; };
    Print_Comparison("Format_Float of a money amount with a grouping mask", ns("Format_Float_Money"),
                     "snprintf \"%'.2Lf\"", ns("Baseline_Snprintf_Money"), "ns", "no target set: shown for reference");
    Print_Comparison("Format_Date_Time of a log stamp", ns("Format_Date_Time_Stamp"), "strftime of the same stamp",
                     ns("Baseline_Strftime_Stamp"), "ns", "no target set: shown for reference");
    Print_Comparison("Parse_Date of a day/month/year text", ns("Parse_Date_Day_First"), "sscanf of the same text",
                     ns("Baseline_Sscanf_Date"), "ns", "no target set: shown for reference");
}

}  // namespace

int main(int argc, char** argv)
{
    return Run_Benchmarks(argc, argv, Compare);
}
