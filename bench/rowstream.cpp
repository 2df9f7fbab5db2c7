// The row stream of 100,000 rows of "ORV_Application Updates" (1,450-byte records, ~145 MB): saving
// into and loading from a memory stream, beside one memcpy of the same bytes in the same run (target:
// each at least an eighth of memcpy's speed). Loading refills a table as a repeated query does; the
// first load into a new table, which allocates everything, is shown beside it. The comparisons are
// printed after the benchmark table. (Parsing a response that carries these rows is bench_parse_document.)

#include "data/App_Schema.h"
#include "data/TqTable.h"
#include "net/TqMemoryStream.h"
#include "platform/Unicode.h"

#include "Bench_Report.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>


namespace {

constexpr int32_t Large_Rows = 100000;

// The schema, a filled table and its row stream, built once for all benchmarks.
struct Fixture {
    TqScm scm;
    std::unique_ptr<TqTable> table;
    TqMemoryStream rows;

    Fixture()
    {
        Define_App_Schema(scm);
        table = Create_Table(App_Updates_Table);
        table->Set_RowCount(Large_Rows);
        for (int32_t r = 0; r < Large_Rows; ++r) {
            const std::u16string n = Utf8_To_Wide(std::to_string(r));
            table->SetCell(0, r, u"Zelto Application " + n);
            table->SetRCell(1, r, 1 + r / 1000.0L);
            table->SetRCell(2, r, 1 + r % 9);
            table->SetCell(3, r, r % 10 == 0 ? u"pw" + n : u"");
            table->SetCell(4, r, u"zelto.exe\r\nzelto_helper_" + n + u".exe");
            table->SetCell(5, r, u"zelto.exe /after-install /quiet /log=install" + n);
            table->SetCell(6, r, std::u16string(180, u'a') + u" release notes of build " + n);
            table->SetRCell(7, r, 12.5L + r % 100);
        }
        table->Save_Rows_To_Stream(rows);
    }
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void BM_Save_100000_Rows(benchmark::State& state)
{
    Fixture& f = Shared();
    // Grown and touched once beforehand, as memcpy's target is.
    TqMemoryStream stream;
    f.table->Save_Rows_To_Stream(stream);
    for (auto _ : state) {
        stream.SetPosition(0);
        if (!f.table->Save_Rows_To_Stream(stream))
            state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(state.iterations() * f.rows.GetSize());
}

void BM_Load_100000_Rows(benchmark::State& state)
{
    Fixture& f = Shared();
    std::unique_ptr<TqTable> table = Create_Table(App_Updates_Table);
    for (auto _ : state) {
        f.rows.SetPosition(0);
        if (!table->Load_Rows_From_Stream(f.rows, true, f.rows.GetSize()))
            state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(state.iterations() * f.rows.GetSize());
}

// The first load into a new table, which allocates every column array and text.
void BM_Load_100000_Rows_Into_New_Table(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<TqTable> table = Create_Table(App_Updates_Table);
        f.rows.SetPosition(0);
        state.ResumeTiming();
        if (!table->Load_Rows_From_Stream(f.rows, true, f.rows.GetSize()))
            state.SkipWithError("load failed");
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * f.rows.GetSize());
}

void BM_Baseline_Memcpy_100000_Rows(benchmark::State& state)
{
    Fixture& f = Shared();
    std::vector<uint8_t> copy(size_t(f.rows.GetSize()), 1);
    for (auto _ : state) {
        std::memcpy(copy.data(), f.rows.Memory(), copy.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * f.rows.GetSize());
}

BENCHMARK(BM_Save_100000_Rows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load_100000_Rows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load_100000_Rows_Into_New_Table)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_Memcpy_100000_Rows)->Unit(benchmark::kMillisecond);

void Compare(const Bench_Reporter& report)
{
    const double copy = report.Real_Seconds("BM_Baseline_Memcpy") * 1e3;
    const char* baseline = "one memcpy of the same 145 MB";
    Print_Comparison("Save_Rows_To_Stream of 100,000 rows into a memory stream", report.Real_Seconds("BM_Save_") * 1e3,
                     baseline, copy, "ms", "target at most 8: an eighth of memcpy's speed");
    Print_Comparison("Load_Rows_From_Stream of 100,000 rows into the table that held them",
                     report.Real_Seconds("BM_Load_100000_Rows") * 1e3,
                     baseline, copy, "ms", "target at most 8");
    Print_Comparison("Load_Rows_From_Stream of 100,000 rows into a new table",
                     report.Real_Seconds("BM_Load_100000_Rows_Into_New") * 1e3, baseline, copy, "ms",
                     "target at most 8");
}

}  // namespace

int main(int argc, char** argv)
{
    return Run_Benchmarks(argc, argv, Compare);
}
