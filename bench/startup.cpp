// orv-setup's start-up on the headless host: the main window created, its start-up steps run (the
// supervisor named by a refusing loopback port, so that no network wait counts), shown and painted to
// its first frame; beside an empty form of the same size shown and painted. Then, against a local
// orv-server whose catalog holds 500 rows of the first category, a click on that category to the
// catalog painted in the window; beside the same query by the window's client alone.

#include "Bench_Report.h"
#include "app/Fake_Desktop.h"
#include "app/main/TMain.h"
#include "app/setup/Catalog_Table.h"
#include "client/TqDB_Client.h"
#include "data/TqPrvTable.h"
#include "server/TqServer_Process.h"
#include "platform/Switches.h"
#include "platform/TqApplication.h"
#include "platform/TqBmpIcon.h"
#include "platform/Unicode.h"
#include "support/Refusing_Port.h"
#include "ui/host/headless/TqHeadless_Host.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// Process-wide set-up that every window benchmark here depends on: a fresh runtime folder, a
// command line naming the refusing port, and the headless host registered as the window host.
struct Headless_Screen {
    Headless_Screen()
    {
        // mkdtemp fills in the XXXXXX in place, so the pattern has to be a writable array rather
        // than a string literal.
        char pattern[] = "/tmp/orv-bench-runtime-XXXXXX";
        runtime = mkdtemp(pattern);
        // The third argument 1 overwrites any XDG_RUNTIME_DIR already set, so the run uses the
        // folder just made, which the destructor removes.
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        // Members are built before this body runs, so refusing already holds its port here.
        Set_Command_Line(u"orv-setup Supervisor=127.0.0.1:" + Utf8_To_Wide(std::to_string(refusing.Port())));
        host.Monitor_List = {TqMonitor{{0, 0, 1600, 1000}, {0, 0, 1600, 960}, true}};
        Set_Window_Host(&host);
    }
    ~Headless_Screen()
    {
        // The host is unregistered first, since the members, host included, are destroyed only
        // after this body ends.
        Set_Window_Host(nullptr);
        std::error_code error;
        std::filesystem::remove_all(runtime, error);
    }

    std::filesystem::path runtime;
    Refusing_Port refusing;
    TqHeadless_Host host;
    TDesign_Time_Icons icons{nullptr};
};

Headless_Screen& Screen_Once()
{
    // Built on the first call and kept until the process exits; every benchmark calls this before
    // making a window, so the host and the command line are in place.
    static Headless_Screen screen;
    return screen;
}

void Main_Window_First_Frame(benchmark::State& state)
{
    Headless_Screen& screen = Screen_Once();
    // A new TMain each iteration: its creation, start-up steps, show, first paint and its
    // destruction at the end of the loop body all fall in the timed region.
    for (auto _ : state) {
        TMain main;
        main.FormCreate({{}, false, [] { return std::make_unique<Fake_Desktop>(); }});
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
        // The width is TMain::Window_Width, so the baseline follows the main window if that width
        // changes.
        form.SetBounds(365, 220, TMain::Window_Width, 518);
        form.Show();
        benchmark::DoNotOptimize(screen.host.Render(form));
    }
}
BENCHMARK(Empty_Form_First_Frame)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int Catalog_Rows = 500;

// A data folder with 500 applications of category 1, served by orv-server, and a main window that
// talks to it.
struct Catalog_Server {
    Catalog_Server()
    {
        char pattern[] = "/tmp/orv-bench-startup-XXXXXX";
        root = mkdtemp(pattern);
        setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
        std::filesystem::create_directories(root / "app");
        std::ofstream(root / "app" / "readme.txt") << "one file";
        const std::string program = "'" + TqServer_Process::Program().string() + "'";
        const std::string data = "'" + (root / "data").string() + "'";
        // One shell run: init the folder, then publish 500 times as "ORV App 1" to "ORV App 500"
        // from the one-file app folder; || exit 1 ends the loop at the first failed publish so
        // std::system returns nonzero. Paths are single-quoted so that spaces in them stay one
        // word.
        const std::string script = program + " init " + data + " && for i in $(seq 1 " + std::to_string(Catalog_Rows) +
                                   "); do " + program + " publish " + data + " --name \"ORV App $i\" --category 1" +
                                   " --from '" + (root / "app").string() + "' || exit 1; done >/dev/null";
        // On a failed script, or a server that is not running, ok stays false and both catalog
        // benchmarks skip.
        if (std::system(script.c_str()) != 0)
            return;
        server = std::make_unique<TqServer_Process>(root / "data");
        if (!server->Running())
            return;
        // Called before the command line below: the screen's constructor sets its own Supervisor
        // switch, so it has to run first for this one to win, and finishing it here also puts its
        // destruction after this object's.
        Screen_Once();
        Set_Command_Line(u"orv-setup Supervisor=127.0.0.1:" + Utf8_To_Wide(std::to_string(server->Port())) +
                         u" CaFile=" + Utf8_To_Wide((root / "data" / "tls" / "ca.crt").string()));
        main = std::make_unique<TMain>();
        main->FormCreate({{}, false, [] { return std::make_unique<Fake_Desktop>(); }});
        main->FormShow();
        // ok reflects whether the window's client is connected once FormCreate and FormShow have
        // run.
        ok = main->Supervisor_Client->Connected_To_Server();
    }
    ~Catalog_Server()
    {
        // The window and its client go first, while the server process still runs; then the
        // server, then the folder.
        main.reset();
        server.reset();
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }

    std::filesystem::path root;
    std::unique_ptr<TqServer_Process> server;
    std::unique_ptr<TMain> main;
    bool ok = false;
};

Catalog_Server& Catalog_Once()
{
    static Catalog_Server catalog;
    return catalog;
}

void Catalog_Shown_After_Click(benchmark::State& state)
{
    Catalog_Server& catalog = Catalog_Once();
    if (!catalog.ok) {
        state.SkipWithError("the server with the catalog did not come up");
        return;
    }
    for (auto _ : state) {
        // The one window is reused across iterations, so the timing holds the click and the paint
        // but not the window's start-up.
        catalog.main->Menu_BAStrClick(u"zelto_rap");
        benchmark::DoNotOptimize(Screen_Once().host.Render(*catalog.main));
    }
    // Read after the loop: the rows the last click left in the catalog table, to check against
    // Catalog_Rows.
    state.counters["rows"] = double(catalog.main->Setup().Catalog().RowCount());
}
BENCHMARK(Catalog_Shown_After_Click)->Unit(benchmark::kMillisecond)->UseRealTime();

void Catalog_Query_Alone(benchmark::State& state)
{
    Catalog_Server& catalog = Catalog_Once();
    if (!catalog.ok) {
        state.SkipWithError("the server with the catalog did not come up");
        return;
    }
    TqDB_Client& client = *catalog.main->Supervisor_Client;
    // The table is made once, outside the loop, so iterations time only the batch: reset, query,
    // close and execute.
    const std::unique_ptr<TqPrvTable> table = Create_Catalog_Table();
    for (auto _ : state) {
        client.Reset();
        client.Query(table.get(), true, u"", u"N");
        client.Close_Query();
        benchmark::DoNotOptimize(client.Execute());
    }
}
BENCHMARK(Catalog_Query_Alone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return Run_Benchmarks(argc, argv, [](const Bench_Reporter& reporter) {
        Print_Comparison("main window created, started, shown and painted to its first frame",
                         reporter.Real_Seconds("Main_Window_First_Frame") * 1000,
                         "an empty form of the same size shown and painted",
                         reporter.Real_Seconds("Empty_Form_First_Frame") * 1000, "ms",
                         "no ratio target; the figure itself under 300 ms");
        Print_Comparison("a category click to its catalog of 500 rows painted in the window",
                         reporter.Real_Seconds("Catalog_Shown_After_Click") * 1000,
                         "the same rows queried by the window's client alone",
                         reporter.Real_Seconds("Catalog_Query_Alone") * 1000, "ms",
                         "no ratio target; the figure itself under 100 ms");
    });
}
