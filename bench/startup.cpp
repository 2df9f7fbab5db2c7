// orv-setup's start-up on the headless host: the main window created, its start-up steps run (the
// supervisor login answered at once by a refusing loopback port, so that no network wait counts),
// shown and painted to its first frame; beside an empty form of the same size shown and painted.

#include "Bench_Report.h"
#include "app/main/TMain.h"
#include "platform/Switches.h"
#include "platform/TqApplication.h"
#include "platform/TqBmpIcon.h"
#include "platform/Unicode.h"
#include "support/Refusing_Port.h"
#include "ui/host/headless/TqHeadless_Host.h"

#include <cstdlib>
#include <filesystem>

namespace {

struct Headless_Screen {
    Headless_Screen()
    {
        const std::filesystem::path runtime = std::filesystem::temp_directory_path() / "orv-bench-startup";
        std::filesystem::create_directories(runtime);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        Set_Command_Line(u"orv-setup Supervisor=127.0.0.1:" + Utf8_To_Wide(std::to_string(refusing.Port())));
        host.Monitor_List = {TqMonitor{{0, 0, 1600, 1000}, {0, 0, 1600, 960}, true}};
        Set_Window_Host(&host);
    }
    ~Headless_Screen() { Set_Window_Host(nullptr); }

    Refusing_Port refusing;
    TqHeadless_Host host;
    TDesign_Time_Icons icons{nullptr};
};

Headless_Screen& Screen_Once()
{
    static Headless_Screen screen;
    return screen;
}

void Main_Window_First_Frame(benchmark::State& state)
{
    Headless_Screen& screen = Screen_Once();
    for (auto _ : state) {
        TMain main;
        main.FormCreate({{}, false});
        main.FormShow();
        benchmark::DoNotOptimize(screen.host.Render(main));
    }
}
BENCHMARK(Main_Window_First_Frame)->Unit(benchmark::kMillisecond)->UseRealTime();

void Empty_Form_First_Frame(benchmark::State& state)
{
    Headless_Screen& screen = Screen_Once();
    for (auto _ : state) {
        TCustomForm form(nullptr);
        form.SetBounds(365, 220, TMain::Window_Width, 518);
        form.Show();
        benchmark::DoNotOptimize(screen.host.Render(form));
    }
}
BENCHMARK(Empty_Form_First_Frame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return Run_Benchmarks(argc, argv, [](const Bench_Reporter& reporter) {
        Print_Comparison("main window created, started, shown and painted to its first frame",
                         reporter.Real_Seconds("Main_Window_First_Frame") * 1000,
                         "an empty form of the same size shown and painted",
                         reporter.Real_Seconds("Empty_Form_First_Frame") * 1000, "ms",
                         "no ratio target; the figure itself under 300 ms");
    });
}
