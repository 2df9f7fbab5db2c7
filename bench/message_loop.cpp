// The message loop carries every click, deferred repaint and network message, and the receive
// thread of a server client hands each message over with a synchronous call. Both are measured
// beside the plainest thing that does the same job in the same run: a locked queue of functions,
// and a condition-variable ping-pong between two threads.

#include "platform/TqApplication.h"

#include "Bench_Report.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace {

// Each timed iteration moves this many items, and both the items-processed counter and Compare
// divide by it.
constexpr int Batch = 256;

void Post_And_Deliver_Calls(benchmark::State& state)
{
    // Posting needs a handle to post to; its message handler does nothing, so only the posted
    // calls do work.
    TqHandle handle = Application().Allocate_Handle([](TqMessage&) {});
    int64_t runs = 0;
    for (auto _ : state) {
        // The whole batch is queued before one Process_Messages drains it, so each item pays for
        // queueing and delivery but not for a wake of its own.
        for (int i = 0; i < Batch; ++i)
            Application().Post_Call(handle, [&runs] { ++runs; });
        Application().Process_Messages();
    }
    Application().Release_Handle(handle);
    benchmark::DoNotOptimize(runs);
    state.SetItemsProcessed(state.iterations() * Batch);
}
BENCHMARK(Post_And_Deliver_Calls);

void Baseline_Locked_Function_Queue(benchmark::State& state)
{
    std::mutex lock;
    std::deque<std::function<void()>> queue;
    int64_t runs = 0;
    for (auto _ : state) {
        for (int i = 0; i < Batch; ++i) {
            // The lock is taken for each push, as each post would take it.
            std::lock_guard hold(lock);
            queue.push_back([&runs] { ++runs; });
        }
        for (;;) {
            std::function<void()> call;
            {
                std::lock_guard hold(lock);
                if (queue.empty())
                    break;
                call = std::move(queue.front());
                queue.pop_front();
            }
            call();
        }
    }
    benchmark::DoNotOptimize(runs);
    state.SetItemsProcessed(state.iterations() * Batch);
}
BENCHMARK(Baseline_Locked_Function_Queue);

void Synchronize_Round_Trip(benchmark::State& state)
{
    std::atomic<bool> stop{false};
    std::atomic<int64_t> done{0};
    std::thread worker([&] {
        // Each pass is one round trip handed to the main thread, and done counts those finished;
        // the loop ends once Synchronize returns false, which the shutdown below brings about by
        // setting stop and waking the waiting workers.
        while (Application().Synchronize([] {}, &stop))
            ++done;
    });
    for (auto _ : state) {
        // The target is taken afresh each iteration, so every iteration waits for Batch more round
        // trips beyond those already done, whatever their number.
        int64_t target = done.load() + Batch;
        Application().Run_Until([&] { return done.load() >= target; });
    }
    // Stop is set before the wake, so a worker woken from Synchronize already sees it.
    stop = true;
    Application().Wake_Waiting_Workers();
    worker.join();
    state.SetItemsProcessed(state.iterations() * Batch);
}
BENCHMARK(Synchronize_Round_Trip)->UseRealTime();

void Baseline_Condition_Variable_Ping_Pong(benchmark::State& state)
{
    std::mutex lock;
    std::condition_variable signal;
    bool asked = false, stop = false;
    int64_t answered = 0;
    std::thread worker([&] {
        std::unique_lock hold(lock);
        for (;;) {
            // The worker raises a request and sleeps until the main thread has taken it (asked
            // cleared) or stop is set; the lock passes back and forth once per item.
            asked = true;
            signal.notify_all();
            signal.wait(hold, [&] { return !asked || stop; });
            if (stop)
                return;
        }
    });
    for (auto _ : state) {
        std::unique_lock hold(lock);
        for (int i = 0; i < Batch; ++i) {
            // Each item waits for the worker's request, clears it and wakes the worker: one full
            // hand-over in each direction.
            signal.wait(hold, [&] { return asked; });
            asked = false;
            ++answered;
            signal.notify_all();
        }
    }
    {
        // Stop is set under the lock so the worker cannot test its predicate and then sleep past
        // the change.
        std::lock_guard hold(lock);
        stop = true;
    }
    signal.notify_all();
    worker.join();
    benchmark::DoNotOptimize(answered);
    state.SetItemsProcessed(state.iterations() * Batch);
}
BENCHMARK(Baseline_Condition_Variable_Ping_Pong)->UseRealTime();

void Compare(const Bench_Reporter& report)
{
    // Seconds scaled to nanoseconds and divided by the items per iteration: 2.56e-6 s reads as
    // 2.56e-6 * 1e9 / 256 = 10 ns per item.
    const auto ns_per_item = [&](const char* name) { return report.Real_Seconds(name) * 1e9 / Batch; };
    Print_Comparison("a call posted and delivered by the message loop", ns_per_item("Post_And_Deliver_Calls"),
                     "a locked queue of std::function", ns_per_item("Baseline_Locked_Function_Queue"), "ns",
                     "no target set: shown for reference");
    Print_Comparison("a worker's Synchronize round trip to the main thread", ns_per_item("Synchronize_Round_Trip"),
                     "a condition-variable ping-pong between two threads",
                     ns_per_item("Baseline_Condition_Variable_Ping_Pong"), "ns", "no target set: shown for reference");
}

}  // namespace

int main(int argc, char** argv)
{
    return Run_Benchmarks(argc, argv, Compare);
}
