// The server client against the scripted peer on loopback, each figure beside its floor measured in
// the same run:
//
//   Small_Query / Large_Query   one batch with one query: answered with one block, or with 40,000
//                               rows of "ORV_Application Updates" (about 58 MB of row stream). The
//                               floor is what any implementation of the protocol must do with the
//                               same two documents: compress and encipher, decipher and decompress
//                               both, and copy their compressed bytes over a loopback connection.
//                               Target: the large query within 1.5 times its floor, in wall time
//                               (the peer's half of the work runs on its own threads).
//   Message_Latency             SendMessage to New_Message on the main thread through the peer's
//                               echo; the counter median_us is the median. Target: under 2 ms.
//                               Its floor is a raw ping-pong of the same frame over loopback.

#include "Bench_Report.h"
#include "Loopback_Pair.h"

#include "client/Connection_Profile.h"
#include "client/Connection_Settings.h"
#include "client/Built_In_Identity.h"
#include "client/TqDB_Client.h"
#include "data/App_Schema.h"
#include "data/TqScm.h"
#include "data/TqTable.h"
#include "net/Sockets.h"
#include "net/TqMemoryStream.h"
#include "platform/Switches.h"
#include "platform/TqApplication.h"
#include "platform/Unicode.h"
#include "support/Scripted_Peer.h"
#include "support/Temp_Folder.h"

#include <benchmark/benchmark.h>

#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

constexpr int Large_Rows = 40000;
const std::u16string Folder_Name = u"Bench DB";
const std::u16string Session_Key = u"Session key of the benchmark's own peer, long enough....";

TqScm& Schema()
{
    static TqScm* scm = [] {
        auto* schema = new TqScm(nullptr);
        Define_App_Schema(*schema);
        return schema;
    }();
    return *scm;
}

std::string Bytes_Of(TqMemoryStream& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

// The rows the large query is answered with: every column filled as a published application is.
std::string Catalog_Rows(int rows)
{
    std::unique_ptr<TqTable> table = Create_Table(App_Updates_Table);
    table->Set_RowCount(rows);
    for (int row = 0; row < rows; ++row) {
        const std::u16string n = Utf8_To_Wide(std::to_string(row));
        table->SetField(u"Application Name", row, u"Application number " + n);
        table->SetRField(u"Lastest Update", row, 1 + row / 1000.0);
        table->SetRField(u"Category", row, 1 + row % 9);
        table->SetField(u"Kill Process Before Installing", row, u"app" + n + u".exe");
        table->SetField(u"Run Application After Installing", row, u"app" + n + u".exe /first-run");
        table->SetField(u"About this Application", row,
                        u"A tool of the maker's suite, release " + n + u", with its manual and samples.");
        table->SetRField(u"Size in MB", row, 12.5 + row % 300);
    }
    TqMemoryStream stream;
    table->Save_Rows_To_Stream(stream, true);
    return Bytes_Of(stream);
}

// The answer to a batch whose request 0 is a query: one block, with rows when given.
std::string Query_Answer(const std::string& rows)
{
    return Build_Document([&](TqXML_Processor& w) {
        w.Open_Element("Request");
        w.Add_Element("Index", u"0");
        w.Add_Element("Command", u"Query");
        if (!rows.empty())
            w.Push_Buffer("Data", rows.data(), uint32_t(rows.size()));
        w.Close_Element("");
    });
}

// A peer that answers every batch with the document given, compressing and enciphering it each time.
class Bench_Peer {
public:
    Bench_Peer()
    {
        Application();
        Schema();
        peer.Add_Database(Folder_Name, Session_Key);
        Set_Server_Ports(peer.Port(), peer.Second_Port());
        Set_Profile_Folder(folder.Folder());
        Write_Connection_Profile_File(folder.File("bench.orvprofile"), {Folder_Name, Session_Key});
        // The scripted peer speaks plain frames, as a server from before TLS.
        Set_Command_Line(u"bench -NoSupervisor -LegacyWire");
        Read_Connection_Switches();
    }

    // The document is shared, not copied, by the script (the peer copies its script per request).
    void Answer_With(std::string document)
    {
        auto shared = std::make_shared<const std::string>(std::move(document));
        peer.On_Request([shared](Peer_Link& link, const Peer_Request& request) {
            link.Send(Response_Frame(*shared, request.Key));
        });
    }

    void Connect(TqDB_Client& client)
    {
        client.Set_IP_Address("127.0.0.1");
        client.TCP_Port = peer.Port();
        client.Profile_DB_Folder = Folder_Name;
        client.SappKey = Session_Key;
        client.UserName = u"bench";
        client.Connected_Thru_Assignment = true;
    }

    Temp_Folder folder;
    Scripted_Peer peer;
};

// The request document a batch of one query writes, as the peer received it.
std::string Request_Document(Bench_Peer& bench)
{
    std::vector<Peer_Request> requests = bench.peer.Requests();
    return requests.empty() ? std::string() : requests.back().Document.Bytes;
}

// Sends the bytes from the far end of the pair and receives them at our end into a stream sized for
// them: the floor's copy of bytes.
void Copy_Over(Loopback_Pair& pair, const std::string& bytes)
{
    std::thread sender([&] {
        for (size_t done = 0; done < bytes.size();) {
            ssize_t part = send(pair.theirs, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (part <= 0)
                return;
            done += size_t(part);
        }
    });
    TqMemoryStream stream;
    stream.SetSize(int64_t(bytes.size()));
    stream.SetPosition(0);
    while (stream.Position() < stream.Size()) {
        const auto limit = uint16_t(std::min<int64_t>(32767, stream.Size() - stream.Position()));
        if (!stream.Read_From_Socket(pair.ours, 5, limit, false))
            break;
    }
    sender.join();
    benchmark::DoNotOptimize(stream.Memory());
}

// What the transport must do with one document travelling one way.
void Transport_Floor(const std::string& document, Loopback_Pair& pair)
{
    TqMemoryStream stream;
    stream.Write(document.data(), uint32_t(document.size()));
    stream.Compress(4);
    stream.Encode(Session_Key);
    Copy_Over(pair, Bytes_Of(stream));
    stream.Decode(Session_Key);
    stream.DeCompress();
    benchmark::DoNotOptimize(stream.Memory());
}

void Run_Query(benchmark::State& state, const std::string& rows)
{
    Bench_Peer bench;
    bench.Answer_With(Query_Answer(rows));
    TqDB_Client client;
    bench.Connect(client);
    std::unique_ptr<TqTable> table = Create_Table(App_Updates_Table);
    for (auto _ : state) {
        client.Reset();
        client.Query(table.get(), true, u"", u"");
        client.Where_SameVal(u"Category", Extended(2));
        if (!client.Execute())
            state.SkipWithError("the batch failed");
    }
    state.counters["rows"] = double(table->RowCount());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rows.size()));
}

void Run_Floor(benchmark::State& state, const std::string& rows)
{
    // The request document is the one the client really sends.
    Bench_Peer bench;
    bench.Answer_With(Query_Answer(""));
    TqDB_Client client;
    bench.Connect(client);
    std::unique_ptr<TqTable> table = Create_Table(App_Updates_Table);
    client.Reset();
    client.Query(table.get(), true, u"", u"");
    client.Where_SameVal(u"Category", Extended(2));
    client.Execute();
    const std::string request = Request_Document(bench);
    const std::string answer = Query_Answer(rows);
    Loopback_Pair pair;
    for (auto _ : state) {
        Transport_Floor(request, pair);
        Transport_Floor(answer, pair);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rows.size()));
}

const std::string& Large_Rows_Stream()
{
    static const std::string rows = [] {
        Schema();
        return Catalog_Rows(Large_Rows);
    }();
    return rows;
}

void Small_Query(benchmark::State& state) { Run_Query(state, ""); }
void Small_Query_Floor(benchmark::State& state) { Run_Floor(state, ""); }
void Large_Query(benchmark::State& state) { Run_Query(state, Large_Rows_Stream()); }
void Large_Query_Floor(benchmark::State& state) { Run_Floor(state, Large_Rows_Stream()); }

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

void Message_Latency(benchmark::State& state)
{
    Bench_Peer bench;
    TqDB_Client client;
    int received = 0;
    client.New_Message = [&](uint8_t, TqMemoryStream&) { ++received; };
    if (!client.LogIN(u"bench.orvprofile", u"bench", "127.0.0.1")) {
        state.SkipWithError("login failed");
        return;
    }
    const std::string content(200, 'm');
    std::vector<double> samples;
    for (auto _ : state) {
        const int expected = received + 1;
        const auto start = std::chrono::steady_clock::now();
        client.SendMessage(u"bench", 111, content.data(), int32_t(content.size()));
        while (received < expected && Application().Run_Until([&] { return received >= expected; }, 1000)) {
        }
        samples.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["median_us"] = Median(samples);
    client.LogOUT();
}

// The same frame out and back through a plain loopback connection echoed by a thread.
void Message_Latency_Floor(benchmark::State& state)
{
    Loopback_Pair pair;
    const std::string frame = Message_Frame(std::string(200, 'm'), 111, Session_Key);
    std::atomic<bool> done{false};
    std::thread echo([&] {
        std::string buffer(frame.size(), '\0');
        while (!done) {
            size_t got = 0;
            while (got < buffer.size()) {
                ssize_t part = recv(pair.theirs, buffer.data() + got, buffer.size() - got, 0);
                if (part <= 0)
                    return;
                got += size_t(part);
            }
            send(pair.theirs, buffer.data(), buffer.size(), MSG_NOSIGNAL);
        }
    });
    std::vector<double> samples;
    std::string back(frame.size(), '\0');
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Socket_Send(pair.ours, frame.data(), int32_t(frame.size()));
        for (int32_t got = 0; got < int32_t(back.size());) {
            int32_t part = Socket_Receive(pair.ours, back.data() + got, int32_t(back.size()) - got, false, 5);
            if (part <= 0)
                break;
            got += part;
        }
        samples.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["median_us"] = Median(samples);
    done = true;
    shutdown(pair.theirs, SHUT_RDWR);
    echo.join();
}

}  // namespace

// Wall time throughout: the peer does its half of the work on threads of its own, which the CPU
// column of this thread does not count.
BENCHMARK(Small_Query)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(Small_Query_Floor)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(Large_Query)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(Large_Query_Floor)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(Message_Latency)->Unit(benchmark::kMicrosecond)->Iterations(500)->UseRealTime();
BENCHMARK(Message_Latency_Floor)->Unit(benchmark::kMicrosecond)->Iterations(500)->UseRealTime();

namespace {

void Compare(const Bench_Reporter& report)
{
    std::printf("All figures are wall time: the peer works on threads of its own, so the CPU column above\n"
                "counts only this thread's share and flatters the client.\n\n");
    Print_Comparison("batch of one query answered with one block, wall", report.Real_Seconds("Small_Query") * 1e6,
                     "its floor: both documents compressed, enciphered, copied over loopback and back, wall",
                     report.Real_Seconds("Small_Query_Floor") * 1e6, "us", "no target set: shown for reference");
    Print_Comparison("batch of one query answered with 40,000 rows (~58 MB), wall",
                     report.Real_Seconds("Large_Query") * 1e3, "its floor, wall",
                     report.Real_Seconds("Large_Query_Floor") * 1e3, "ms", "target at most 1.5");
    Print_Comparison("message to New_Message through the peer's echo, median",
                     report.Counter("Message_Latency", "median_us"),
                     "the same frame through a raw loopback ping-pong, median",
                     report.Counter("Message_Latency_Floor", "median_us"), "us",
                     "target: the figure itself under 2,000 us");
}

}  // namespace

int main(int argc, char** argv)
{
    return Run_Benchmarks(argc, argv, Compare);
}
