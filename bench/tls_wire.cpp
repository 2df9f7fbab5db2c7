// The server client over TLS beside the same work over plain frames, in the same run, against two
// real orv-server programs over the demo data: one with its certificate (the client trusts the
// folder's CA), one from before TLS (no certificate, every folder plain, the client told
// LegacyWire). Wall time, since the servers work in processes of their own.
//
//   Small_Query    one batch asking for the online users; every batch is a connection of its own,
//                  so TLS pays a handshake each time (resumed from the session before).
//   Large_Answer   one batch loading a 32 MB file of random bytes from "Application Updates": the
//                  answer document enciphered with the folder key inside TLS. Target: TLS within
//                  1.15 times plain.
//   Relay          1,000 messages of 200 bytes from a customer to an agent of the support desk's
//                  relay group, timed until the last one is handed to the agent; the counter
//                  messages_per_s is the rate.

#include "Bench_Report.h"
#include "Wire_Servers.h"

#include "client/Built_In_Identity.h"
#include "client/Connection_Settings.h"
#include "client/TqDB_Client.h"
#include "data/App_Schema.h"
#include "data/TqScm.h"
#include "platform/Paths.h"
#include "platform/Switches.h"
#include "platform/TqApplication.h"
#include "platform/Unicode.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

namespace fs = std::filesystem;

namespace {

constexpr size_t Large_Bytes = size_t(32) << 20;
constexpr int Relay_Messages = 1000;
const std::u16string Large_Name = u"bench-large.bin";

// A demo data folder with the large file, its server, and the clients of the figures.
struct Wire_Setup {
    explicit Wire_Setup(bool tls)
    {
        char pattern[] = "/tmp/orv-bench-tls-XXXXXX";
        root = mkdtemp(pattern);
        const fs::path data = root / "data";
        std::vector<uint64_t> words(Large_Bytes / sizeof(uint64_t));
        std::mt19937_64 random(32);
        for (uint64_t& word : words)
            word = random();
        std::ofstream(root / Wide_To_Utf8(Large_Name), std::ios::binary)
            .write(reinterpret_cast<const char*>(words.data()), std::streamsize(Large_Bytes));
        ok = Run_Server_Command({"demo", data.string()}) &&
             Run_Server_Command({"files", "put", data.string(), "ORV Supervisor", "Application Updates",
                                 (root / Wide_To_Utf8(Large_Name)).string()});
        // The relay figure is a customer's burst to an agent: let it pass at the session's rate, not the
        // customers' default, which drops all but a few.
        const std::string ini_path = (data / "server.ini").string();
        TqIni_File ini;
        ok = ok && ini.Load(ini_path);
        ini.Set("relay", "customer_limit", "*: 5000 32768 16385");
        ok = ok && ini.Save(ini_path);
        if (!tls)
            Serve_Plain(data);
        server = std::make_unique<TqServer_Process>(data);
        if (!ok || !server->Running())
            return;
        Bench_Schema();
        command_line = u"bench_tls Supervisor=127.0.0.1:" + Utf8_To_Wide(std::to_string(server->Port())) +
                       Wire_Switches(data, tls);
        profiles = From_Os_Path((data / "profiles").string() + "/");
        Use();
        supervisor.Login_To_Supervisor_Server();
        agent.New_Message = [this](uint8_t, TqMemoryStream&) { ++received; };
        ok = customer.LogIN(u"ORV Support.orvprofile", u"kvmRemote_0101_10:00:00", "") &&
             agent.LogIN(u"ORV Agents.orvprofile", u"kvmControl_Bench", "");
    }
    ~Wire_Setup()
    {
        customer.LogOUT();
        agent.LogOUT();
        server.reset();
        std::error_code error;
        fs::remove_all(root, error);
    }
    void Use()
    {
        Set_Command_Line(command_line);
        Read_Connection_Switches();
        Set_Server_Ports(server->Port(), server->Port());
        Set_Profile_Folder(profiles);
    }

    fs::path root;
    bool ok = false;
    std::unique_ptr<TqServer_Process> server;
    std::u16string command_line;
    std::u16string profiles;
    TqDB_Client supervisor;
    TqDB_Client customer;
    TqDB_Client agent;
    int received = 0;
};

Wire_Setup* Setup(benchmark::State& state, bool tls)
{
    static Wire_Setup secure(true);
    static Wire_Setup plain(false);
    Wire_Setup& setup = tls ? secure : plain;
    if (!setup.ok) {
        state.SkipWithError("the server or its logins did not come up");
        return nullptr;
    }
    setup.Use();
    return &setup;
}

void Small_Query(benchmark::State& state, bool tls)
{
    Wire_Setup* bench = Setup(state, tls);
    for (auto _ : state) {
        if (!bench)
            return;
        bench->supervisor.Reset();
        bench->supervisor.Get_Online_Users_List(u"");
        if (!bench->supervisor.Execute())
            return state.SkipWithError("the batch failed");
    }
}

void Large_Answer(benchmark::State& state, bool tls)
{
    Wire_Setup* bench = Setup(state, tls);
    for (auto _ : state) {
        if (!bench)
            return;
        const std::u16string target = From_Os_Path((bench->root / "loaded.bin").string());
        bench->supervisor.Reset();
        bench->supervisor.LoadFile(u"Application Updates", Large_Name, target);
        if (!bench->supervisor.Execute() || fs::file_size(Os_Path(target)) != Large_Bytes)
            return state.SkipWithError("the file did not come");
    }
    state.SetBytesProcessed(int64_t(state.iterations() * Large_Bytes));
}

void Relay(benchmark::State& state, bool tls)
{
    Wire_Setup* bench = Setup(state, tls);
    const std::string content(200, 'm');
    for (auto _ : state) {
        if (!bench)
            return;
        const int expected = bench->received + Relay_Messages;
        for (int i = 0; i < Relay_Messages; ++i)
            bench->customer.SendMessage(u"kvmControl_Bench", 116, content.data(), int32_t(content.size()));
        if (!Application().Run_Until([&] { return bench->received >= expected; }, 30000))
            return state.SkipWithError("the messages did not all arrive");
    }
    state.counters["messages_per_s"] =
        benchmark::Counter(double(state.iterations() * Relay_Messages), benchmark::Counter::kIsRate);
}

void BM_Small_Query_Tls(benchmark::State& state) { Small_Query(state, true); }
void BM_Small_Query_Plain(benchmark::State& state) { Small_Query(state, false); }
void BM_Large_Answer_Tls(benchmark::State& state) { Large_Answer(state, true); }
void BM_Large_Answer_Plain(benchmark::State& state) { Large_Answer(state, false); }
void BM_Relay_Tls(benchmark::State& state) { Relay(state, true); }
void BM_Relay_Plain(benchmark::State& state) { Relay(state, false); }

void Compare(const Bench_Reporter& report)
{
    Print_Comparison("a small batch over TLS", report.Real_Seconds("BM_Small_Query_Tls") * 1e6,
                     "the same batch in plain frames", report.Real_Seconds("BM_Small_Query_Plain") * 1e6, "us",
                     "no target set: a handshake per batch");
    Print_Comparison("a 32 MB answer over TLS", report.Real_Seconds("BM_Large_Answer_Tls") * 1000,
                     "the same answer in plain frames", report.Real_Seconds("BM_Large_Answer_Plain") * 1000, "ms",
                     "target at most 1.15");
    Print_Comparison("1,000 relayed messages over TLS", report.Real_Seconds("BM_Relay_Tls") * 1000,
                     "the same messages in plain frames", report.Real_Seconds("BM_Relay_Plain") * 1000, "ms",
                     "no target set");
}

}  // namespace

BENCHMARK(BM_Small_Query_Tls)->Unit(benchmark::kMicrosecond)->Iterations(200)->UseRealTime();
BENCHMARK(BM_Small_Query_Plain)->Unit(benchmark::kMicrosecond)->Iterations(200)->UseRealTime();
BENCHMARK(BM_Large_Answer_Tls)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Large_Answer_Plain)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Relay_Tls)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Relay_Plain)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return Run_Benchmarks(argc, argv, Compare);
}
