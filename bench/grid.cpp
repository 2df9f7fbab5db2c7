// What the data grid costs per painted screen, and that the cost follows what is visible rather
// than the table's size.
//
// A grid of 780 x 560 over catalog rows (Application Name with a check box, Lastest Update, Size in
// MB) in a form on the headless host:
// 1. cold: the first paint of each of 1,000 pages that were never on the screen (every cell of
//    the page measured once, then drawn), one page per step, on 100,000 and 1,000,000 rows;
// 2. warm: the same page steps over the first pages again and again (sizes cached), on 100,
//    100,000 and 1,000,000 rows;
// beside the floor of the same visible cells drawn straight with Pango: the table's texts read,
// each cell filled and its text drawn on one line, no grid logic (target: at most 3x). The slowest
// screen of each run is reported (target: none above 16 ms), and the warm figures of 100 and
// 1,000,000 rows are compared (target: within 1.3x). The memory the grid adds over the table is
// printed: the growth of the resident set while the grid was made and scrolled. The comparisons use
// CPU time (all of it is single-threaded work). The slowest screen is given in this thread's CPU time
// beside the floor's slowest screen, and in wall time, where a loaded machine shows too.

#include "Bench_Report.h"
#include "data/App_Schema.h"
#include "data/TqScm.h"
#include "data/TqTable.h"
#include "platform/Text.h"
#include "platform/TqBmpIcon.h"
#include "ui/grid/TqDataGrid.h"
#include "ui/host/headless/TqHeadless_Host.h"
#include "ui/surface/TqBitmap_Canvas.h"
#include "ui/windows/TCustomForm.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int32_t Grid_Width = 780;
constexpr int32_t Grid_Height = 560;
constexpr int Steps = 1000;
constexpr int Warm_Pages = 5;

// The slowest screen of each run, in this thread's CPU time and in wall time.
struct Slowest {
    double Cpu_Ms = 0;
    double Wall_Ms = 0;
};
std::map<int32_t, Slowest> slowest_screens;
double floor_slowest_cpu_ms = 0;
std::map<int32_t, long> rss_growth_kb;

// This thread's CPU time: on a machine shared with other work the wall clock measures the others too.
double Thread_Cpu_Ms()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

long Resident_Kb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
        status.ignore(1 << 10, '\n');
    }
    return 0;
}

// The schema, the pictures, a shown form and the catalog table of the given size, made once per size.
struct Catalog {
    TqScm Scm{nullptr};
    TDesign_Time_Icons Icons{nullptr};
    TqHeadless_Host Host;
    std::unique_ptr<TCustomForm> Form;
    TqTable* Table = nullptr;

    explicit Catalog(int32_t rows)
    {
        Define_App_Schema(Scm);
        Set_Window_Host(&Host);
        Form = std::make_unique<TCustomForm>(nullptr);
        Form->SetBounds(0, 0, Grid_Width + 20, Grid_Height + 20);
        Form->Show();
        Table = new TqTable(Form.get());
        Table->TableName = App_Updates_Table;
        Table->GlobalInit();
        Table->Set_RowCount(rows);
        for (int32_t r = 0; r < rows; ++r) {
            Table->SetCell(0, r, u"Application number " + Integer_Text(r));
            Table->SetRCell(1, r, 1 + (r % 1000) / 1000.0L);
            Table->SetRCell(7, r, 10 + (r % 5000) / 4.0L);
        }
        Table->TableAccess = qe_ReadOnly;
    }
    ~Catalog()
    {
        Form.reset();
        Set_Window_Host(nullptr);
    }
};

// Made on first use, freed before the program ends (the window system's state outlives them only
// until then).
std::map<int32_t, std::unique_ptr<Catalog>> catalogs;

Catalog& Catalog_Of(int32_t rows)
{
    auto& catalog = catalogs[rows];
    if (!catalog)
        catalog = std::make_unique<Catalog>(rows);
    return *catalog;
}

std::unique_ptr<TqDataGrid> Make_Grid(Catalog& catalog)
{
    auto grid = std::make_unique<TqDataGrid>(catalog.Form.get());
    grid->After_Global_Init = [g = grid.get()](TComponent*) { g->Set_Col_Icons_Count(u"Application Name", 1, true); };
    grid->SetBounds(10, 10, Grid_Width, Grid_Height);
    grid->Set_Parent(catalog.Form.get());
    for (const char16_t* name : {u"Application Name", u"Lastest Update", u"Size in MB"})
        grid->Columns.Add(name);
    grid->Set_HTable(catalog.Table);
    grid->Repaint(false);
    return grid;
}

// Page steps: cold pages move on through the table, warm ones go round the first few pages.
void Scroll_Pages(benchmark::State& state, bool cold)
{
    const int32_t rows = int32_t(state.range(0));
    Catalog& catalog = Catalog_Of(rows);
    const long before = Resident_Kb();
    std::unique_ptr<TqDataGrid> grid = Make_Grid(catalog);
    const int32_t page = std::max((Grid_Height - grid->Title_Height_) / (grid->Row_Height(0) + 1), 1);
    const int32_t range = std::max(grid->Vertical_Bar().LastPosRange, 1);
    int32_t step = 0;
    Slowest slowest;
    for (auto _ : state) {
        ++step;
        const int32_t first = cold ? (step * page) % range : (step % Warm_Pages) * page % range;
        const auto start = std::chrono::steady_clock::now();
        const double cpu_start = Thread_Cpu_Ms();
        grid->Scroll_Position_Changed(false, first);
        grid->Repaint(false);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        slowest.Cpu_Ms = std::max(slowest.Cpu_Ms, Thread_Cpu_Ms() - cpu_start);
        slowest.Wall_Ms = std::max(slowest.Wall_Ms, took.count());
    }
    slowest_screens[int32_t(rows) * (cold ? -1 : 1)] = slowest;
    rss_growth_kb[rows] = std::max(rss_growth_kb[rows], Resident_Kb() - before);
}

void BM_Grid_Cold_Page(benchmark::State& state) { Scroll_Pages(state, true); }
void BM_Grid_Warm_Page(benchmark::State& state) { Scroll_Pages(state, false); }
BENCHMARK(BM_Grid_Cold_Page)->Arg(100000)->Arg(1000000)->Iterations(Steps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Grid_Warm_Page)->Arg(100)->Arg(100000)->Arg(1000000)->Iterations(Steps)->Unit(benchmark::kMicrosecond);

// The floor: one screen of the same cells drawn straight, texts read from the table.
void BM_Pango_Cells(benchmark::State& state)
{
    Catalog& catalog = Catalog_Of(100000);
    TBitmap surface(Grid_Width, Grid_Height, 0xFFEBEBEB);
    TqBitmap_Canvas canvas(surface);
    canvas.Font.Name = u"Arial";
    const int32_t line = 23, columns[] = {0, 1, 7}, widths[] = {300, 120, 120};
    const int32_t page = Grid_Height / line;
    int32_t step = 0;
    for (auto _ : state) {
        const double cpu_start = Thread_Cpu_Ms();
        const int32_t first = (++step * page) % (catalog.Table->RowCount() - page);
        for (int32_t r = 0; r < page; ++r) {
            int32_t x = 0;
            for (int c = 0; c < 3; ++c) {
                const TRect cell{x, r * line, x + widths[c], r * line + line - 1};
                canvas.Brush.Set_Color(0xFFFFFF);
                canvas.FillRect(cell);
                canvas.DrawTextW(catalog.Table->GetCell(columns[c], first + r), cell, DT_LEFT | DT_SINGLELINE);
                x += widths[c] + 1;
            }
        }
        canvas.Flush();
        benchmark::DoNotOptimize(surface.Pixels());
        floor_slowest_cpu_ms = std::max(floor_slowest_cpu_ms, Thread_Cpu_Ms() - cpu_start);
    }
}
BENCHMARK(BM_Pango_Cells)->Iterations(Steps)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    const int result = Run_Benchmarks(argc, argv, [](const Bench_Reporter& reporter) {
        const double floor = reporter.Cpu_Seconds("BM_Pango_Cells") * 1000;
        for (const char* size : {"100000", "1000000"})
            Print_Comparison(std::string("cold page step of the grid over ") + size + " rows",
                             reporter.Cpu_Seconds(std::string("BM_Grid_Cold_Page/") + size + "/") * 1000,
                             "the same visible cells drawn straight with Pango", floor, "ms CPU per screen",
                             "target at most 3");
        for (const char* size : {"100", "100000", "1000000"})
            Print_Comparison(std::string("warm page step of the grid over ") + size + " rows",
                             reporter.Cpu_Seconds(std::string("BM_Grid_Warm_Page/") + size + "/") * 1000,
                             "the same visible cells drawn straight with Pango", floor, "ms CPU per screen",
                             "target at most 3");
        Print_Comparison("warm page step over 1,000,000 rows",
                         reporter.Cpu_Seconds("BM_Grid_Warm_Page/1000000/") * 1000,
                         "the same over 100 rows", reporter.Cpu_Seconds("BM_Grid_Warm_Page/100/") * 1000,
                         "ms CPU per screen", "target at most 1.3");
        for (const auto& [key, slowest] : slowest_screens)
            std::printf("slowest screen, %s, %d rows: %.2f ms CPU beside the floor's slowest %.2f ms CPU, %.2f ms "
                        "wall (target at most 16 ms)\n",
                        key < 0 ? "cold" : "warm", key < 0 ? -key : key, slowest.Cpu_Ms, floor_slowest_cpu_ms,
                        slowest.Wall_Ms);
        for (const auto& [rows, kb] : rss_growth_kb)
            std::printf("memory the grid added over its table of %d rows: %ld KiB resident\n", rows, kb);
    });
    catalogs.clear();
    return result;
}
