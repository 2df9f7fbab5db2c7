// What a full repaint of a busy form costs, and how soon a key press shows on the screen.
//
// 1. A 1024 x 768 form holding 30 controls, each painting its face and one caption through its
//    off-screen bitmap, repainted in full through the headless host and composed into the window's
//    image; beside the floor of the same 30 rectangle fills and 30 captions drawn straight onto one
//    surface by its text engine, Pango or GDI (target: at most 3x).
// 2. The same form in a real SDL2 window on an Xvfb server of its own: a synthetic key press (XTest)
//    to the repainted frame handed to the X server, median of 200 presses (target: under 5 ms).
// 3. A page of the application's size (1024 x 768) with four title bars, three button areas and a
//    status bar, laid out by its bands and repainted in full, beside the same floor (target: at most
//    3x); and on the SDL2 host a status message posted to its frame handed to the X server, median of
//    200 messages (target: under one frame at 60 Hz, 16 ms).
//
// The forms are in Paint_Forms.h; the real window's figures are Linux's (bench/linux/Paint_Platform.cpp).

#include "Bench_Report.h"
#include "Paint_Forms.h"
#include "Paint_Platform.h"

#include "ui/host/Compose_Form.h"
#include "ui/host/headless/TqHeadless_Host.h"
#include "ui/surface/TqBitmap_Canvas.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

void BM_Application_Page_Repaint(benchmark::State& state)
{
    TqHeadless_Host host;
    Set_Window_Host(&host);
    {
        Application_Page page;
        TBitmap window;
        for (auto _ : state) {
            page.Form.Invalidate_Tree();
            host.Dispatch_Pending();
            Compose_Form_Into(page.Form, window, page.Form.ClientRect());
            benchmark::DoNotOptimize(window.Pixels());
        }
    }
    Set_Window_Host(nullptr);
}
BENCHMARK(BM_Application_Page_Repaint)->Unit(benchmark::kMicrosecond);

void BM_Headless_Full_Repaint(benchmark::State& state)
{
    TqHeadless_Host host;
    Set_Window_Host(&host);
    {
        Busy_Form busy;
        TBitmap window;
        for (auto _ : state) {
            busy.Form.Invalidate_Tree();
            host.Dispatch_Pending();
            Compose_Form_Into(busy.Form, window, busy.Form.ClientRect());
            benchmark::DoNotOptimize(window.Pixels());
        }
    }
    Set_Window_Host(nullptr);
}
BENCHMARK(BM_Headless_Full_Repaint)->Unit(benchmark::kMicrosecond);

void BM_Baseline_Fills_And_Captions(benchmark::State& state)
{
    TBitmap surface(1024, 768, 0xFFF0F0F0);
    TqBitmap_Canvas canvas(surface);
    std::vector<std::u16string> captions;
    for (int i = 0; i < Columns * Rows; ++i)
        captions.push_back(Caption(i));
    for (auto _ : state) {
        for (int i = 0; i < Columns * Rows; ++i) {
            canvas.Brush.Set_Color(0xE2E2E2);
            canvas.FillRect(Control_Rect(i));
            canvas.DrawTextW(captions[size_t(i)], Control_Rect(i), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
        canvas.Flush();
        benchmark::DoNotOptimize(surface.Pixels());
    }
}
BENCHMARK(BM_Baseline_Fills_And_Captions)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    return Run_Benchmarks(argc, argv, [](const Bench_Reporter& reporter) {
        // Processor time: both run on one thread, and the machine's other work does not count.
        const std::string floor =
            std::string("30 fills and 30 ") + Surface_Text_Engine + " captions straight onto one surface";
        Print_Comparison("full repaint of 30 controls through the headless host",
                         reporter.Cpu_Seconds("BM_Headless_Full_Repaint") * 1e6, floor,
                         reporter.Cpu_Seconds("BM_Baseline_Fills_And_Captions") * 1e6, "us of processor time",
                         "target at most 3");
        Print_Comparison("full repaint of the application's page (4 title bars, 3 button areas, status bar)",
                         reporter.Cpu_Seconds("BM_Application_Page_Repaint") * 1e6, floor,
                         reporter.Cpu_Seconds("BM_Baseline_Fills_And_Captions") * 1e6, "us of processor time",
                         "target at most 3");
        Print_Window_Figures();
    });
}
