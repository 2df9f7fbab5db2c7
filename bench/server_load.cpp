// A real orv-server on loopback under load: 200 logged-in clients exchange messages in pairs while
// 20 others run catalog query batches one after the other. Two loads:
//   paced      the pairs offer 12,000 messages a second in all (60 per client), as busy support
//              sessions would, and the query clients ask as fast as they are answered;
//   saturated  each client answers every message it gets with the next one (one in flight per
//              client), so the relay runs flat out against the queries.
// Each load runs one second of warm-up, then five measured windows of two seconds on the same
// connections. Reported per load, as the median of the windows with their lowest and highest value:
// relayed messages per second, the median and 99th-percentile latency of one relay hop (send to
// arrival) and query batches per second; and the server's peak memory.
//
// Independent floors in the same run: the same 100 pairs exchanging the same frames directly over
// loopback connections without the server (same windows), and the catalog query as plain SQLite
// statements on the same database file, without the server's query code, the network, the cipher
// and the compression. The comparisons are printed at the end.
//
// bench_server_load --count MESSAGE_ROUNDS BATCH_ROUNDS [together] runs a fixed number of the same
// operations instead (Count_Operations), for counting the server's instructions.

#include "client/Built_In_Identity.h"
#include "data/App_Schema.h"
#include "data/TqScmTable.h"
#include "platform/Date_Time.h"
#include "server/admin/Demo_Data.h"
#include "server/policy/TqIni_File.h"
#include "server/storage/Server_Schema.h"
#include "server/storage/TqData_Folder.h"
#include "server/storage/TqFolder_Database.h"
#include "server/TqServer_Process.h"
#include "server/storage/TqTable_Layout.h"
#include "server/wire/Wire_Frames.h"
#include "client/TqXML_Processor.h"
#include "net/TqMemoryStream.h"

#include "Bench_Report.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <asio/connect.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/steady_timer.hpp>
#include <asio/write.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using asio::ip::tcp;

constexpr int Message_Clients = 200;
constexpr int Query_Clients = 20;
// The paced load: messages a second from all the pairs together, sent on a 1 ms tick.
constexpr int Paced_Rate = 12000;
constexpr size_t Content_Bytes = 64;
constexpr auto Warm_Up = std::chrono::seconds(1);
constexpr int Windows = 5;
constexpr auto Window_Length = std::chrono::seconds(2);
const std::u16string Bench_Folder = u"Bench Folder";

// Latencies and counts of one measured window.
struct Window {
    std::vector<double> latencies_ms;
    uint64_t messages = 0;
    uint64_t batches = 0;

    double Percentile(double p)
    {
        if (latencies_ms.empty())
            return 0;
        auto at = latencies_ms.begin() + long(p * double(latencies_ms.size() - 1));
        std::nth_element(latencies_ms.begin(), at, latencies_ms.end());
        return *at;
    }
};

// The measured windows, one after the other after the warm-up; nothing is counted outside them.
struct Tally {
    Clock::time_point start;
    Window windows[Windows];

    Window* At(Clock::time_point now)
    {
        if (now < start)
            return nullptr;
        const auto index = (now - start) / Window_Length;
        return index < Windows ? &windows[index] : nullptr;
    }
};

// The median of the windows' values, with the lowest and the highest.
struct Spread {
    double median = 0, lowest = 0, highest = 0;
};

Spread Spread_Of(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

// One end of a messaging pair. What its partner sends arrives in order, so the partner records the
// send times in this peer's queue and this peer takes them off as the messages arrive.
class Message_Peer {
public:
    // A closed-loop peer answers every message with the next one.
    Message_Peer(tcp::socket socket, std::string frame, Tally& tally, bool closed_loop)
        : socket_(std::move(socket)), frame_(std::move(frame)), tally_(tally), closed_loop_(closed_loop),
          buffer_(1 << 16)
    {
    }
    void Pair_With(Message_Peer* partner) { partner_ = partner; }

    void Start()
    {
        Read();
        if (closed_loop_)
            Send_One();
    }

    void Send_One()
    {
        partner_->sent_.push_back(Clock::now());
        ++queued_;
        Write();
    }

private:
    void Write()
    {
        if (writing_ || queued_ == 0)
            return;
        // The frames are the same bytes: every queued one goes out in one write.
        out_.clear();
        for (; queued_ > 0; --queued_)
            out_ += frame_;
        writing_ = true;
        asio::async_write(socket_, asio::buffer(out_), [this](const std::error_code& error, size_t) {
            writing_ = false;
            if (!error)
                Write();
        });
    }

    void Read()
    {
        socket_.async_read_some(asio::buffer(buffer_.data() + end_, buffer_.size() - end_),
                                [this](const std::error_code& error, size_t bytes) {
                                    if (error)
                                        return;
                                    end_ += bytes;
                                    Take_Frames();
                                    Read();
                                });
    }

    void Take_Frames()
    {
        size_t at = 0;
        const auto now = Clock::now();
        while (end_ - at >= 8) {
            const uint16_t size = Get_Value<uint16_t>(buffer_.data() + at + 4);
            if (end_ - at < 8 + size_t(size))
                break;
            at += 8 + size;
            if (!sent_.empty()) {
                if (Window* window = tally_.At(now)) {
                    const auto hop = std::chrono::duration<double, std::milli>(now - sent_.front());
                    window->latencies_ms.push_back(hop.count());
                    ++window->messages;
                }
                sent_.pop_front();
            }
            if (closed_loop_)
                Send_One();
        }
        std::memmove(buffer_.data(), buffer_.data() + at, end_ - at);
        end_ -= at;
    }

    tcp::socket socket_;
    std::string frame_;
    Tally& tally_;
    bool closed_loop_;
    Message_Peer* partner_ = nullptr;
    std::deque<Clock::time_point> sent_;
    std::vector<uint8_t> buffer_;
    size_t end_ = 0;
    int queued_ = 0;
    bool writing_ = false;
    std::string out_;
};

// Sends the paced load: on every 1 ms tick the next peers in turn send one message each.
class Pacer {
public:
    Pacer(asio::io_context& io, std::vector<std::unique_ptr<Message_Peer>>& peers) : timer_(io), peers_(peers) {}
    void Start()
    {
        next_tick_ = Clock::now();
        Tick();
    }

private:
    void Tick()
    {
        for (int i = 0; i < Paced_Rate / 1000; ++i)
            peers_[next_++ % peers_.size()]->Send_One();
        next_tick_ += std::chrono::milliseconds(1);
        timer_.expires_at(next_tick_);
        timer_.async_wait([this](const std::error_code& error) {
            if (!error)
                Tick();
        });
    }

    asio::steady_timer timer_;
    std::vector<std::unique_ptr<Message_Peer>>& peers_;
    size_t next_ = 0;
    Clock::time_point next_tick_;
};

// A client that sends the same catalog batch again as soon as the last answer arrived.
class Query_Client {
public:
    Query_Client(asio::io_context& io, tcp::endpoint server, const std::string& frame, Tally& tally)
        : socket_(io), server_(server), frame_(frame), tally_(tally)
    {
    }
    void Start()
    {
        socket_ = tcp::socket(socket_.get_executor());
        socket_.async_connect(server_, [this](const std::error_code& error) {
            if (error)
                return;
            asio::async_write(socket_, asio::buffer(frame_), [this](const std::error_code& error, size_t) {
                if (!error)
                    Read_Head();
            });
        });
    }

private:
    void Read_Head()
    {
        asio::async_read(socket_, asio::buffer(head_, 8), [this](const std::error_code& error, size_t) {
            if (error)
                return;
            answer_.resize(Get_Value<uint32_t>(head_ + 4));
            asio::async_read(socket_, asio::buffer(answer_), [this](const std::error_code& error, size_t) {
                if (error)
                    return;
                if (Window* window = tally_.At(Clock::now()))
                    ++window->batches;
                std::error_code ignored;
                socket_.close(ignored);
                Start();
            });
        });
    }

    tcp::socket socket_;
    tcp::endpoint server_;
    const std::string& frame_;
    Tally& tally_;
    uint8_t head_[8];
    std::string answer_;
};

// The catalog batch of the "Zelto Media" menu entry, as the catalog page sends it.
std::string Catalog_Batch()
{
    TqXML_Processor writer(nullptr);
    writer.Begin_Document("UTF-8", true, false);
    writer.Add_Element("UserName", Supervisor_User_Name);
    writer.Add_Element("User_Local_Time_Offset", u"0");
    writer.Open_Element("Request");
    writer.Add_Element("Index", u"0");
    writer.Add_Element("Command", u"Query");
    writer.Add_Element("onTable", App_Updates_Table, {{"Storage_Attrib", u"N"}});
    writer.Add_Element("Select", u"Application Name\r\nLastest Update\r\nSize in MB\r\nAbout this Application\r\n"
                                 u"Kill Process Before Installing\r\nRun Application After Installing\r\nCategory");
    writer.Open_Element("Wheres_Group");
    writer.Open_Element("Where");
    writer.Add_Element("onField", u"Category");
    for (Extended category : {Extended(4), Extended(5)}) {
        uint8_t bytes[Extended_Size];
        Extended_To_Bytes(category, bytes);
        writer.Push_Buffer("SameVal", bytes, Extended_Size);
    }
    writer.Close_Element("");
    writer.Open_Element("Where");
    writer.Add_Element("onField", u"Pw for Custom");
    writer.Add_Element("SameVal", u"");
    writer.Close_Element("");
    writer.Close_Element("Wheres_Group");
    writer.Close_Element("");
    TqMemoryStream& document = *writer.Write_XML_MS;
    document.Compress(4);
    document.Encode(Supervisor_Key);
    return Build_Request_Frame(Supervisor_DB_Folder,
                               std::string(reinterpret_cast<const char*>(document.Memory()), size_t(document.Size())));
}

// A demo data folder with a folder for the messaging clients.
struct Bench_Data {
    Bench_Data()
    {
        char pattern[] = "/tmp/orv-bench-XXXXXX";
        root = mkdtemp(pattern);
        Server_Schema();
        std::string problem;
        ok = Build_Demo((root / "data").string(), problem) && TqData_Folder(root / "data").Add_Folder(Bench_Folder, problem);
        // All 220 clients come from one address.
        TqIni_File ini;
        ok = ok && ini.Load(TqData_Folder(root / "data").Ini_Path().string());
        ini.Set("server", "max_connections_per_address", "1000");
        // The clients speak plain frames, as the build before TLS did, so the figures compare.
        ini.Set("tls", "plain", "*");
        ok = ok && ini.Save(TqData_Folder(root / "data").Ini_Path().string());
        if (!ok)
            std::fprintf(stderr, "bench data: %s\n", problem.c_str());
    }
    ~Bench_Data()
    {
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }
    std::filesystem::path Data() const { return root / "data"; }
    std::filesystem::path root;
    bool ok = false;
};

// Logs one client in, blocking; the socket then goes on asynchronously.
bool Log_In(tcp::socket& socket, tcp::endpoint server, const std::u16string& user, const std::u16string& key)
{
    std::error_code error;
    socket.connect(server, error);
    const std::string bytes = Build_Login_Exchange(std::u16string(Bench_Folder), key, user, Now_UTC());
    asio::write(socket, asio::buffer(bytes), error);
    char answer[14];
    asio::read(socket, asio::buffer(answer), error);
    socket.set_option(tcp::no_delay(true), error);
    return !error && std::string_view(answer, 6) == Login_Accepted;
}

// The login name of messaging client i; clients i and i ^ 1 are partners.
std::u16string Client_Name(int i)
{
    return u"bench" + std::u16string(1, char16_t(u'A' + i % 26)) + u"_" + std::u16string(1, char16_t(u'0' + i / 26));
}

// The message client i sends its partner, again and again.
std::string Client_Frame(int i, const std::u16string& key)
{
    const std::string content(Content_Bytes, char('a' + i % 26));
    return Build_Message_From_Client(Client_Name(i ^ 1), Seal_Message(content, 115, key));
}

// Logs the messaging clients in, one after the other.
bool Log_In_Clients(asio::io_context& io, tcp::endpoint server, const std::u16string& key,
                    std::vector<tcp::socket>& sockets)
{
    for (int i = 0; i < Message_Clients; ++i) {
        sockets.emplace_back(io);
        if (!Log_In(sockets.back(), server, Client_Name(i), key))
            return false;
    }
    return true;
}

long Peak_Memory_KB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

// Counters: the median of the windows, and its spread as <name>_low and <name>_high.
void Report(benchmark::State& state, Tally& tally)
{
    const double seconds = std::chrono::duration<double>(Window_Length).count();
    std::vector<double> rates, p50, p99, batches;
    for (Window& window : tally.windows) {
        rates.push_back(double(window.messages) / seconds);
        p50.push_back(window.Percentile(0.50));
        p99.push_back(window.Percentile(0.99));
        batches.push_back(double(window.batches) / seconds);
    }
    const std::pair<const char*, Spread> reported[] = {{"msg_per_s", Spread_Of(rates)},
                                                       {"p50_ms", Spread_Of(p50)},
                                                       {"p99_ms", Spread_Of(p99)},
                                                       {"batches_per_s", Spread_Of(batches)}};
    for (const auto& [name, spread] : reported) {
        state.counters[name] = spread.median;
        state.counters[std::string(name) + "_low"] = spread.lowest;
        state.counters[std::string(name) + "_high"] = spread.highest;
    }
}

void Run_Windows(asio::io_context& io, Tally& tally)
{
    tally.start = Clock::now() + Warm_Up;
    io.run_for(Warm_Up + Windows * Window_Length);
}

// Argument 0: the paced load; 1: the saturated one.
void BM_Server_Load(benchmark::State& state)
{
    const bool saturated = state.range(0) == 1;
    Bench_Data data;
    TqServer_Process server(data.Data());
    if (!data.ok || !server.Running()) {
        state.SkipWithError("the server did not start");
        return;
    }
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), server.Port());
    const std::u16string key = TqData_Folder(data.Data()).Session_Key(Bench_Folder);
    const std::string catalog = Catalog_Batch();
    for (auto _ : state) {
        asio::io_context io(1);
        Tally tally;
        std::vector<std::unique_ptr<Message_Peer>> peers;
        std::vector<tcp::socket> sockets;
        if (!Log_In_Clients(io, endpoint, key, sockets)) {
            state.SkipWithError("a login failed");
            return;
        }
        for (int i = 0; i < Message_Clients; ++i)
            peers.push_back(std::make_unique<Message_Peer>(std::move(sockets[size_t(i)]), Client_Frame(i, key),
                                                           tally, saturated));
        for (int i = 0; i < Message_Clients; ++i)
            peers[size_t(i)]->Pair_With(peers[size_t(i ^ 1)].get());
        std::vector<std::unique_ptr<Query_Client>> queries;
        for (int i = 0; i < Query_Clients; ++i)
            queries.push_back(std::make_unique<Query_Client>(io, endpoint, catalog, tally));
        for (auto& peer : peers)
            peer->Start();
        Pacer pacer(io, peers);
        if (!saturated)
            pacer.Start();
        for (auto& query : queries)
            query->Start();
        Run_Windows(io, tally);
        Report(state, tally);
        state.counters["server_peak_MB"] = double(Peak_Memory_KB(server.Pid())) / 1024;
        state.SetIterationTime(std::chrono::duration<double>(Windows * Window_Length).count());
    }
    server.Stop(SIGTERM);
}

// Floor: the same pairs and frames over direct loopback connections, without a server, under the
// same load (argument 0 paced, 1 saturated).
void BM_Direct_Pairs_Baseline(benchmark::State& state)
{
    const bool saturated = state.range(0) == 1;
    for (auto _ : state) {
        asio::io_context io(1);
        tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
        Tally tally;
        std::vector<std::unique_ptr<Message_Peer>> peers;
        const std::u16string key = u"A session key of more than sixteen characters";
        for (int i = 0; i < Message_Clients; i += 2) {
            tcp::socket near(io), far(io);
            near.connect(acceptor.local_endpoint());
            acceptor.accept(far);
            near.set_option(tcp::no_delay(true));
            far.set_option(tcp::no_delay(true));
            const std::string frame = Build_Message_To_Client(Seal_Message(std::string(Content_Bytes, 'x'), 115, key));
            peers.push_back(std::make_unique<Message_Peer>(std::move(near), frame, tally, saturated));
            peers.push_back(std::make_unique<Message_Peer>(std::move(far), frame, tally, saturated));
        }
        for (int i = 0; i < Message_Clients; ++i)
            peers[size_t(i)]->Pair_With(peers[size_t(i ^ 1)].get());
        for (auto& peer : peers)
            peer->Start();
        Pacer pacer(io, peers);
        if (!saturated)
            pacer.Start();
        Run_Windows(io, tally);
        Report(state, tally);
        state.SetIterationTime(std::chrono::duration<double>(Windows * Window_Length).count());
    }
}

// Floor: the catalog query as plain SQLite statements on the folder's database file: the same
// columns, rows and order, each column of each row read, without the server's query code.
void BM_Plain_SQLite_Catalog_Query(benchmark::State& state)
{
    Bench_Data data;
    sqlite3* db = nullptr;
    sqlite3_open_v2(TqData_Folder(data.Data()).Database_Path(Supervisor_DB_Folder).c_str(), &db, SQLITE_OPEN_READONLY,
                    nullptr);
    const TqScmTable& apps = *Server_Schema().FindTable(App_Updates_Table);
    std::string columns;
    for (int field : {0, 1, 7, 6, 4, 5, 2})
        columns += (columns.empty() ? "" : ", ") + Field_Columns(*apps.Fields.Items(field));
    const std::string sql = "SELECT " + columns + " FROM " + Table_Identifier(apps) + " WHERE " + Attrib_Column +
                            " = 'N' AND " + Column_Identifier(*apps.FindField(u"Category")) + " IN (4, 5) AND " +
                            Column_Identifier(*apps.FindField(u"Pw for Custom")) + " IN ('') ORDER BY rowid";
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_close(db);
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        rows = 0;
        size_t bytes = 0;
        while (sqlite3_step(query) == SQLITE_ROW) {
            for (int column = 0; column < sqlite3_column_count(query); ++column) {
                benchmark::DoNotOptimize(sqlite3_column_blob(query, column));
                bytes += size_t(sqlite3_column_bytes(query, column));
            }
            ++rows;
        }
        sqlite3_reset(query);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["rows"] = rows;
    state.counters["queries_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    sqlite3_finalize(query);
    sqlite3_close(db);
}

std::string Spread_Text(const Bench_Reporter& report, const std::string& run, const std::string& counter)
{
    char text[96];
    std::snprintf(text, sizeof text, " (median of %d windows, spread %.4g..%.4g)", Windows,
                  report.Counter(run, counter + "_low"), report.Counter(run, counter + "_high"));
    return text;
}

void Compare_Load(const Bench_Reporter& report, const std::string& argument, const std::string& load)
{
    const std::string server = "BM_Server_Load/" + argument;
    const std::string direct = "BM_Direct_Pairs_Baseline/" + argument;
    Print_Comparison(load + ", messages relayed per second" + Spread_Text(report, server, "msg_per_s"),
                     report.Counter(server, "msg_per_s"),
                     "the same pairs over direct loopback" + Spread_Text(report, direct, "msg_per_s"),
                     report.Counter(direct, "msg_per_s"), "messages/s",
                     "no target set: the relay's share of the floor");
    for (const std::string counter : {"p50_ms", "p99_ms"})
        Print_Comparison(load + ", relay hop " + counter + Spread_Text(report, server, counter),
                         report.Counter(server, counter),
                         "direct loopback hop " + counter + Spread_Text(report, direct, counter),
                         report.Counter(direct, counter), "ms", "no target set: shown for reference");
    Print_Comparison(load + ", catalog query batches per second of 20 clients" +
                         Spread_Text(report, server, "batches_per_s"),
                     report.Counter(server, "batches_per_s"),
                     "the catalog query as plain SQLite statements, one thread",
                     report.Counter("BM_Plain_SQLite", "queries_per_s"), "per second",
                     "no target set: the server's share of the plain query");
}

void Compare(const Bench_Reporter& report)
{
    Compare_Load(report, "0", "paced load");
    Compare_Load(report, "1", "saturated load");
    std::printf("server peak memory: %.1f MB\n",
                std::max(report.Counter("BM_Server_Load/0", "server_peak_MB"),
                         report.Counter("BM_Server_Load/1", "server_peak_MB")));
}

// Reads one frame (an 8-byte head whose bytes 4 and 5 give the rest's size) from a blocking socket.
bool Read_Frame(tcp::socket& socket, std::vector<uint8_t>& frame)
{
    std::error_code error;
    frame.resize(8);
    asio::read(socket, asio::buffer(frame), error);
    if (error)
        return false;
    frame.resize(8 + Get_Value<uint16_t>(frame.data() + 4));
    asio::read(socket, asio::buffer(frame.data() + 8, frame.size() - 8), error);
    return !error;
}

// How many of a round's operations are sent before their answers are read: one (the paced load's
// pattern: each is through before the next) or all of them (the saturated load's).
size_t Step_Of(bool together, size_t round) { return together ? round : 1; }

// Rounds of messages: every client sends its partner one.
bool Relay_Rounds(std::vector<tcp::socket>& sockets, const std::vector<std::string>& frames, int rounds,
                  bool together)
{
    const size_t step = Step_Of(together, sockets.size());
    std::vector<uint8_t> arrived;
    for (int round = 0; round < rounds; ++round)
        for (size_t first = 0; first < sockets.size(); first += step) {
            std::error_code error;
            for (size_t i = first; i < first + step && !error; ++i)
                asio::write(sockets[i], asio::buffer(frames[i]), error);
            for (size_t i = first; i < first + step; ++i)
                if (error || !Read_Frame(sockets[i ^ 1], arrived))
                    return false;
        }
    return true;
}

// Rounds of batches: every query client connects and sends the batch, reads its answer and
// closes, as Query_Client does. Adds the answers' bytes.
bool Batch_Rounds(asio::io_context& io, tcp::endpoint server, const std::string& batch, int rounds, bool together,
                  uint64_t& answer_bytes)
{
    const size_t clients_per_round = Query_Clients;
    const size_t step = Step_Of(together, clients_per_round);
    std::string answer;
    for (int round = 0; round < rounds; ++round)
        for (size_t first = 0; first < clients_per_round; first += step) {
            std::vector<tcp::socket> clients;
            std::error_code error;
            for (size_t i = 0; i < step && !error; ++i) {
                clients.emplace_back(io);
                clients.back().connect(server, error);
                if (!error)
                    asio::write(clients.back(), asio::buffer(batch), error);
            }
            for (tcp::socket& client : clients) {
                uint8_t head[8];
                if (!error)
                    asio::read(client, asio::buffer(head), error);
                if (error)
                    return false;
                answer.resize(Get_Value<uint32_t>(head + 4));
                asio::read(client, asio::buffer(answer), error);
                answer_bytes += answer.size();
            }
            if (error)
                return false;
        }
    return true;
}

// The fixed-count mode (bench_server_load --count MESSAGE_ROUNDS BATCH_ROUNDS [together]): the
// benchmark's clients, frames and batch, but a set number of operations, each waited for before
// the next, or with "together" each round's, so that the server does the same work in every run
// whatever the machine's load. A message round is 200 relayed messages, a batch round 20 batches.
// Runs whose counts differ tell the server's work per message and per batch apart from its start
// and its logins (bench/server_load_callgrind.sh counts its instructions so).
int Count_Operations(int message_rounds, int batch_rounds, bool together)
{
    Bench_Data data;
    // Under a profiler the server takes a while to start.
    TqServer_Process server(data.Data(), {}, std::chrono::minutes(2));
    if (!data.ok || !server.Running()) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), server.Port());
    const std::u16string key = TqData_Folder(data.Data()).Session_Key(Bench_Folder);
    asio::io_context io(1);
    std::vector<tcp::socket> sockets;
    std::vector<std::string> frames;
    for (int i = 0; i < Message_Clients; ++i)
        frames.push_back(Client_Frame(i, key));
    uint64_t answer_bytes = 0;
    const auto start = Clock::now();
    bool done = Log_In_Clients(io, endpoint, key, sockets) && Relay_Rounds(sockets, frames, message_rounds, together);
    // The messaging clients leave first: idle through a long run of batches, the server would
    // close them for that, sooner or later.
    sockets.clear();
    done = done && Batch_Rounds(io, endpoint, Catalog_Batch(), batch_rounds, together, answer_bytes);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    server.Stop(SIGTERM);
    if (!done) {
        std::fprintf(stderr, "a login, message or batch failed\n");
        return 1;
    }
    std::printf("%d messages relayed, %d query batches answered (%llu bytes), %.1f s\n",
                message_rounds * Message_Clients, batch_rounds * Query_Clients,
                static_cast<unsigned long long>(answer_bytes), seconds);
    return 0;
}

}  // namespace

BENCHMARK(BM_Server_Load)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Direct_Pairs_Baseline)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Plain_SQLite_Catalog_Query)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    if ((argc == 4 || argc == 5) && std::string_view(argv[1]) == "--count") {
        const bool together = argc == 5 && std::string_view(argv[4]) == "together";
        return Count_Operations(std::atoi(argv[2]), std::atoi(argv[3]), together);
    }
    return Run_Benchmarks(argc, argv, Compare);
}
