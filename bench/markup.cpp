// Every paint parses and lays out its caption again, so the markup engine is measured beside what a
// plain paint would cost: the longest caption of the application (the support page's help text) drawn
// into a 600-pixel-wide rectangle, next to one layout of the same plain text at the same width on the
// same bitmap by the platform's text engine (Markup_Baseline.h; target: at most 2x); and a one-word
// button caption (target: under 20 microseconds).

#include "platform/Text.h"
#include "ui/markup/Markup_Text.h"
#include "ui/surface/TqBitmap_Canvas.h"

#include "Bench_Report.h"
#include "Markup_Baseline.h"
#include "support/Support_Help_Text.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

constexpr TRect Help_Box{20, 10, 620, 390};

// The help text without its tags, its paragraphs separated by '\n'.
std::u16string Plain_Help_Text()
{
    std::u16string plain = Strip_Markup_Tags(Support_Help_Text);
    std::erase(plain, u'\r');
    return plain;
}

TBitmap& Page()
{
    static TBitmap bitmap(640, 400, 0xFFE2E2E2);
    return bitmap;
}

void BM_Draw_Markup_Help_Text(benchmark::State& state)
{
    TqBitmap_Canvas canvas(Page());
    for (auto _ : state)
        benchmark::DoNotOptimize(Draw_Markup_Text(canvas, Support_Help_Text, Help_Box, 0, 0));
}
BENCHMARK(BM_Draw_Markup_Help_Text)->Unit(benchmark::kMicrosecond);

// Registered here, between the two markup benchmarks, so that they run in this order.
[[maybe_unused]] benchmark::internal::Benchmark* const Baseline =
    benchmark::RegisterBenchmark(Markup_Baseline_Name, [](benchmark::State& state) {
        Run_Markup_Baseline(state, Page(), Plain_Help_Text(), Help_Box);
    })->Unit(benchmark::kMicrosecond);

void BM_Draw_Markup_Button_Caption(benchmark::State& state)
{
    TqBitmap_Canvas canvas(Page());
    for (auto _ : state)
        benchmark::DoNotOptimize(Draw_Markup_Text(canvas, u"Connect", {20, 10, 140, 40}, 1, 1));
}
BENCHMARK(BM_Draw_Markup_Button_Caption)->Unit(benchmark::kMicrosecond);

void Print_Figures(const Bench_Reporter& reporter)
{
    Print_Comparison("the support page's help text as markup, 600 px wide",
                     reporter.Real_Seconds("BM_Draw_Markup_Help_Text") * 1e6,
                     Markup_Baseline_Label, reporter.Real_Seconds(Markup_Baseline_Name) * 1e6, "us", "target at most 2");
    std::printf("figure:   one-word button caption: %.3g us (target under 20 us)\n",
                reporter.Real_Seconds("BM_Draw_Markup_Button_Caption") * 1e6);
}

}  // namespace

int main(int argc, char** argv)
{
    return Run_Benchmarks(argc, argv, Print_Figures);
}
