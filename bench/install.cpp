// Installing a 50 MB application from a local orv-server through the setup controller (catalog row
// checked, one request for the shortcut rows and both packages, expansion, cache deleted), beside the
// least any installer must do with the same bytes: fetch both packages as large files with the same
// client and expand them with the bundle routine. The request's answer must be enciphered by the
// server and deciphered by the client, which large files are not, so a third line shows that floor:
// the same number of bytes enciphered slice by slice on one thread and deciphered on another as the
// slices come, as server and client overlap them. Wall time, since the server works in a process of
// its own.
//
// Everything runs over TLS verified with the data folder's CA, as deployed; the same installation
// from a second server that speaks plain frames (LegacyWire) is its baseline. Target: TLS within
// 1.1 times plain, the folder's cipher still applied inside.

#include "Bench_Report.h"
#include "Wire_Servers.h"

#include "app/setup/Setup_Controller.h"
#include "client/Connection_Settings.h"
#include "client/TqDB_Client.h"
#include "data/App_Schema.h"
#include "data/TqScm.h"
#include "net/Compressed_Bundle.h"
#include "net/TqCipher_Slices.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Switches.h"
#include "platform/TqApplication.h"
#include "platform/Unicode.h"
#include "server/TqServer_Process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr size_t Application_Files = 5;
constexpr size_t File_Bytes = 10 * 1024 * 1024;
const std::u16string App_Name = u"ORV Bench Fifty";

// A view that shows nothing.
struct Quiet_View : TSetup_View {
    void Select_Page(std::u16string_view) override {}
    void Show_Menu_Category(int) override {}
    void Status(TqTable_Statusbar_Msg_Purpose, const std::u16string&, double, double) override {}
    void Set_Catalog_Help(const std::u16string&) override {}
    void Set_Catalog_About(const std::u16string&) override {}
    void Refresh_Catalog() override {}
    void Enable_Catalog_Continue(bool) override {}
    void Set_Install_Line(int, const std::u16string&, TSetup_Line_State) override {}
    void Enable_Install(bool) override {}
    void Show_Install_Options() override {}
    void Lock_Interface(bool) override {}
    void Message_Box(const std::u16string&, const std::u16string&) override {}
    void Process_Messages() override {}
};



// A data folder with the application published in category 1 (files of random bytes, which do not
// compress), a client connected through the supervisor, and the catalog row checked; with TLS, or
// with a server that has no certificate and a client told LegacyWire.
struct Bench_Setup {
    explicit Bench_Setup(bool tls)
    {
        char pattern[] = "/tmp/orv-bench-install-XXXXXX";
        root = mkdtemp(pattern);
        setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
        const fs::path from = root / "app";
        fs::create_directories(from);
        std::mt19937_64 random(50);
        std::vector<uint64_t> words(File_Bytes / sizeof(uint64_t));
        for (size_t file = 0; file < Application_Files; ++file) {
            for (uint64_t& word : words)
                word = random();
            std::ofstream(from / ("part" + std::to_string(file) + ".bin"), std::ios::binary)
                .write(reinterpret_cast<const char*>(words.data()), std::streamsize(File_Bytes));
        }
        const fs::path data = root / "data";
        ok = Run_Server_Command({"init", data.string()}) &&
             Run_Server_Command({"publish", data.string(), "--name", Wide_To_Utf8(App_Name), "--category", "1",
                                 "--from", from.string()});
        if (!tls)
            Serve_Plain(data);
        server = std::make_unique<TqServer_Process>(data);
        ok = ok && server->Running();
        if (!ok)
            return;
        Bench_Schema();
        command_line = u"bench_install Supervisor=127.0.0.1:" + Utf8_To_Wide(std::to_string(server->Port())) +
                       Wire_Switches(data, tls);
        Use();
        client.Loaded();
        client.Login_To_Supervisor_Server();
        setup = std::make_unique<TSetup_Controller>(client, view);
        setup->Menu_Click(u"zelto_rap");
        const int32_t row = setup->Find_Row(App_Name);
        setup->Check_Row(row, true);
        setup->Options().Menu = false;
        setup->Options().Desktop = false;
        ok = client.Connected_To_Server() && row >= 0;
    }
    // Points the process's client settings at this server.
    void Use()
    {
        Set_Command_Line(command_line);
        Read_Connection_Switches();
        Set_Server_Ports(server->Port(), server->Port());
    }
    ~Bench_Setup()
    {
        setup.reset();
        server.reset();
        std::error_code error;
        fs::remove_all(root, error);
    }

    fs::path root;
    bool ok = false;
    std::unique_ptr<TqServer_Process> server;
    std::u16string command_line;
    TqDB_Client client;
    Quiet_View view;
    std::unique_ptr<TSetup_Controller> setup;
};

Bench_Setup& Setup(bool tls = true)
{
    static Bench_Setup secure(true);
    static Bench_Setup plain(false);
    Bench_Setup& setup = tls ? secure : plain;
    setup.Use();
    return setup;
}

void Install(benchmark::State& state, bool tls)
{
    Bench_Setup& bench = Setup(tls);
    if (!bench.ok) {
        state.SkipWithError("the server or the catalog did not come up");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(bench.root / "installed");
        bench.setup->Folder_Picked(From_Os_Path((bench.root / "installed").string()));
        state.ResumeTiming();
        if (!bench.setup->Install_Checked_Applications()) {
            state.SkipWithError("the installation failed");
            return;
        }
    }
}

void BM_Install_Application(benchmark::State& state)
{
    Install(state, true);
}

void BM_Install_Application_Plain_Wire(benchmark::State& state)
{
    Install(state, false);
}

void BM_Download_And_Extract_Baseline(benchmark::State& state)
{
    Bench_Setup& bench = Setup();
    if (!bench.ok) {
        state.SkipWithError("the server or the catalog did not come up");
        return;
    }
    const std::u16string folder(Packages_Folder);
    const std::u16string target = From_Os_Path((bench.root / "extracted").string());
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(bench.root / "extracted");
        Delete_Folder_Tree(bench.client.Get_DB_FN(u"", u""));
        state.ResumeTiming();
        for (const std::u16string& package : {App_Name + u".zip", App_Name + u"_Inst.zip"})
            if (!bench.client.Exposed_LoadHugeFile(folder, package) ||
                !Extract_Compressed_Bundle(bench.client.Get_DB_FN(folder, package), target)) {
                state.SkipWithError("the download or the expansion failed");
                return;
            }
    }
}

// The cipher work of the answer alone: the application's bytes enciphered in the server's slices on
// this thread while a second thread deciphers each slice once it is published.
void BM_Cipher_Floor(benchmark::State& state)
{
    constexpr size_t size = Application_Files * File_Bytes;
    constexpr size_t slice = size_t(256) << 10;
    const std::u16string key = u"A folder key of the benchmark, long enough for the cipher";
    std::vector<uint8_t> bytes(size);
    std::mt19937_64 random(50);
    for (uint8_t& byte : bytes)
        byte = uint8_t(random());
    for (auto _ : state) {
        std::atomic<size_t> ready{0};
        std::thread decipher([&] {
            TqCipher_Slices cipher(key, false);
            while (cipher.Done() < size) {
                const size_t done = ready.load(std::memory_order_acquire);
                if (done == size)
                    cipher.Finish(bytes.data(), size);
                else if (done > cipher.Done())
                    cipher.Advance(bytes.data(), done);
                else
                    ready.wait(done, std::memory_order_acquire);
            }
        });
        TqCipher_Slices cipher(key, true);
        while (cipher.Done() < size) {
            const size_t end = std::min(size, cipher.Done() + slice);
            if (end < size)
                cipher.Advance(bytes.data(), end);
            else
                cipher.Finish(bytes.data(), size);
            ready.store(cipher.Done(), std::memory_order_release);
            ready.notify_one();
        }
        decipher.join();
    }
    benchmark::DoNotOptimize(bytes.data());
}

void Compare(const Bench_Reporter& report)
{
    const double install = report.Real_Seconds("BM_Install_Application") * 1000;
    Print_Comparison("installing a 50 MB application over TLS", install,
                     "the same installation from a server of plain frames (LegacyWire)",
                     report.Real_Seconds("BM_Install_Application_Plain_Wire") * 1000, "ms", "target at most 1.1");
    Print_Comparison("installing a 50 MB application (request, expansion, cache deleted)", install,
                     "both packages as large-file downloads, expanded with Extract_Compressed_Bundle",
                     report.Real_Seconds("BM_Download_And_Extract_Baseline") * 1000, "ms", "target at most 1.2");
    Print_Comparison("installing a 50 MB application", install,
                     "the answer's cipher floor: 50 MB enciphered in slices and deciphered as they come, two threads",
                     report.Real_Seconds("BM_Cipher_Floor") * 1000, "ms",
                     "no target set: what the request's cipher leaves for everything else");
}

}  // namespace

BENCHMARK(BM_Install_Application)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Install_Application_Plain_Wire)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Download_And_Extract_Baseline)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Cipher_Floor)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return Run_Benchmarks(argc, argv, Compare);
}
