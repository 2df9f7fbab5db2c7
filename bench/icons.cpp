// Looking up and drawing every built-in picture by name, once each: through the optimised built-in
// collection (the 37 x 37 index) and, as the baseline measured in the same run, through a library with
// the same pictures searched in order. The ratio is printed after the table (target at least 5x).

#include "platform/TqBmpIcon.h"
#include "platform/icons/Built_In_Pictures.h"

#include "Bench_Report.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A canvas that only takes note of what it is given, so that the figures are the library's own work.
class Counting_Target : public TqPicture_Target {
public:
    void Draw_Bitmap(int x, int y, const TBitmap& bitmap) override { sum += uint64_t(x + y + bitmap.Width()); }
    uint64_t sum = 0;
};

// The optimised built-in collection, and a library of the same pictures with their bitmaps made (as
// the index would) but never indexed.
struct Libraries {
    Libraries() : design(nullptr), linear(nullptr)
    {
        for (const TqPicture_Data& picture : Framework_Pictures()) {
            names.emplace_back(picture.Name);
            linear.Icons().Add(picture.Name, std::vector<uint8_t>(picture.Png, picture.Png + picture.Size)).Bitmap();
        }
    }

    TDesign_Time_Icons design;
    TqBmpIcon linear;
    std::vector<std::u16string> names;
};

Libraries& Shared()
{
    static Libraries libraries;
    return libraries;
}

void Draw_Every_Name(benchmark::State& state, TqBmpIcon& library)
{
    Counting_Target target;
    for (auto _ : state)
        for (const std::u16string& name : Shared().names)
            library.Draw(target, 1, 2, name, false);
    benchmark::DoNotOptimize(target.sum);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(Shared().names.size()));
}

void BM_Icons_Indexed(benchmark::State& state) { Draw_Every_Name(state, *Shared().design.ORV_Collection); }
void BM_Baseline_Linear_Scan(benchmark::State& state) { Draw_Every_Name(state, Shared().linear); }

BENCHMARK(BM_Icons_Indexed);
BENCHMARK(BM_Baseline_Linear_Scan);

}  // namespace

int main(int argc, char** argv)
{
    return Run_Benchmarks(argc, argv, [](const Bench_Reporter& reporter) {
        const double names = double(Shared().names.size());
        const double ns_per_name = 1e9 / names;
        Print_Comparison("look-up and draw of every built-in name through the index, per name",
                         reporter.Real_Seconds("BM_Icons_Indexed") * ns_per_name,
                         "the same names found by a linear scan, per name",
                         reporter.Real_Seconds("BM_Baseline_Linear_Scan") * ns_per_name, "ns",
                         "target at most 0.2: at least 5x faster");
    });
}
