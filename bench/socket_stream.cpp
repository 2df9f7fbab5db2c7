// Moving 8 MiB over a loopback TCP connection straight out of (and into) a memory stream's block,
// beside plain recv/send loops with the same piece sizes on a plain buffer. Each receive starts with
// fresh memory on both sides (a new stream; a new uninitialised buffer), as a response does. The
// memory stream should stay close to the plain loops: it adds no copy, only its growth steps.

#include "Loopback_Pair.h"

#include "net/Sockets.h"
#include "net/TqMemoryStream.h"

#include "Bench_Report.h"

#include <benchmark/benchmark.h>

#include <sys/socket.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr size_t Transfer_Size = 8 << 20;
constexpr size_t Read_Piece = 32767;
constexpr size_t Write_Piece = 8192;

// Our socket with the buffer sizes the client gives its login connections.
struct Buffered_Pair : Loopback_Pair {
    Buffered_Pair() { Socket_Set_Buffers(ours); }
};

void Pump(int fd, bool sending)
{
    std::vector<char> buffer(256 * 1024, 'x');
    for (size_t done = 0; done < Transfer_Size;) {
        size_t piece = std::min(buffer.size(), Transfer_Size - done);
        ssize_t part = sending ? send(fd, buffer.data(), piece, MSG_NOSIGNAL) : recv(fd, buffer.data(), piece, 0);
        if (part <= 0)
            return;
        done += size_t(part);
    }
}

// The at most 32,767 bytes a receive asks for, but never more than the bytes still missing: asking
// for more than the room left in a stream grows it for the call, which near a capacity step (1, 8,
// 20 MiB) costs a reallocation that copies the whole block.
uint16_t Limit(size_t missing)
{
    return uint16_t(std::min(Read_Piece, missing));
}

// The request path: the document is sized to the announced length, then filled.
void Receive_Into_Sized_Stream(benchmark::State& state)
{
    Buffered_Pair pair;
    for (auto _ : state) {
        std::thread sender(Pump, pair.theirs, true);
        TqMemoryStream stream;
        stream.SetSize(int64_t(Transfer_Size));
        stream.SetPosition(0);
        for (bool more = true; more && stream.Position() < stream.Size();)
            more = stream.Read_From_Socket(pair.ours, 5, Limit(Transfer_Size - size_t(stream.Position())), false);
        sender.join();
        benchmark::DoNotOptimize(stream.Memory());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Transfer_Size));
}

// The message path: the stream grows with each receive, asking for at most the bytes still missing.
void Receive_Into_Growing_Stream(benchmark::State& state)
{
    Buffered_Pair pair;
    for (auto _ : state) {
        std::thread sender(Pump, pair.theirs, true);
        TqMemoryStream stream;
        for (bool more = true; more && stream.Size() < int64_t(Transfer_Size);)
            more = stream.Read_From_Socket(pair.ours, 5, Limit(Transfer_Size - size_t(stream.Size())), false);
        sender.join();
        benchmark::DoNotOptimize(stream.Memory());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Transfer_Size));
}

void Receive_Baseline(benchmark::State& state)
{
    Buffered_Pair pair;
    for (auto _ : state) {
        std::thread sender(Pump, pair.theirs, true);
        std::unique_ptr<char[]> buffer(new char[Transfer_Size]);
        for (size_t got = 0; got < Transfer_Size;) {
            ssize_t part = recv(pair.ours, buffer.get() + got, std::min(Read_Piece, Transfer_Size - got), 0);
            if (part <= 0)
                break;
            got += size_t(part);
        }
        sender.join();
        benchmark::DoNotOptimize(buffer.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Transfer_Size));
}

void Send_From_Stream(benchmark::State& state)
{
    Buffered_Pair pair;
    TqMemoryStream stream;
    stream.SetSize(int64_t(Transfer_Size));
    for (auto _ : state) {
        std::thread receiver(Pump, pair.theirs, false);
        stream.SetPosition(0);
        while (stream.Write_8KB_Packet_To_Socket(pair.ours)) {
        }
        receiver.join();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Transfer_Size));
}

void Send_Baseline(benchmark::State& state)
{
    Buffered_Pair pair;
    std::vector<char> buffer(Transfer_Size, 'y');
    for (auto _ : state) {
        std::thread receiver(Pump, pair.theirs, false);
        for (size_t sent = 0; sent < Transfer_Size;) {
            ssize_t part = send(pair.ours, buffer.data() + sent, std::min(Write_Piece, Transfer_Size - sent), MSG_NOSIGNAL);
            if (part <= 0)
                break;
            sent += size_t(part);
        }
        receiver.join();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Transfer_Size));
}

BENCHMARK(Receive_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Receive_Into_Sized_Stream)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Receive_Into_Growing_Stream)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Send_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Send_From_Stream)->Unit(benchmark::kMillisecond)->UseRealTime();

// Wall time: the far end runs on a thread of its own.
void Compare(const Bench_Reporter& report)
{
    const auto ms = [&](const char* name) { return report.Real_Seconds(name) * 1e3; };
    const std::string target = "target at most 1.5: close to the plain loop";
    Print_Comparison("8 MiB received into a memory stream sized for them", ms("Receive_Into_Sized_Stream"),
                     "plain recv loop into a buffer", ms("Receive_Baseline"), "ms", target);
    Print_Comparison("8 MiB received into a memory stream that grows", ms("Receive_Into_Growing_Stream"),
                     "plain recv loop into a buffer", ms("Receive_Baseline"), "ms", target);
    Print_Comparison("8 MiB sent from a memory stream in 8 KiB packets", ms("Send_From_Stream"),
                     "plain send loop of 8 KiB pieces", ms("Send_Baseline"), "ms", target);
}

}  // namespace

int main(int argc, char** argv)
{
    return Run_Benchmarks(argc, argv, Compare);
}
