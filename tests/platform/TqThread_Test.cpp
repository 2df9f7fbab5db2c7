/*
 * Tests TqThread, which runs OnExecute once on a worker, then After_Exec_Under_Thread on the
 * worker, then After_Exec_On_App_Thread on the main thread after the worker counts as ended. Sync
 * calls hand work to the main thread and block the worker until the main thread processes
 * messages. Terminate_NOW_With_Memory_Leak and deleting the thread stop a waiting worker and
 * return only after it has ended. Errors and popups become message boxes, captured by the fixture,
 * and most tests pump messages until a condition holds because completions and handed-over calls
 * run only then.
 */
#include "platform/TqThread.h"

#include "support/Capture_Message_Boxes.h"
#include "support/Flagged_Component.h"
#include "support/Message_Pump.h"
#include "support/Wait_Until.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Used as a sleep far longer than any test waits, so only a stop can end it.
constexpr int64_t Patience_Ms = 5000;

// Steps written down from any thread.
class Steps {
public:
    // The worker and the main thread both add steps, so every access takes the mutex.
    void Add(const std::string& step)
    {
        std::lock_guard lock(lock_);
        steps_.push_back(step);
    }
    // Returns a copy so callers read the steps without holding the lock.
    std::vector<std::string> Get()
    {
        std::lock_guard lock(lock_);
        return steps_;
    }

private:
    std::mutex lock_;
    std::vector<std::string> steps_;
};

class TqThread_Test : public testing::Test {
protected:
    // Captures message boxes, so tests read their texts instead of blocking on a dialog.
    Capture_Message_Boxes boxes;
};

}  // namespace

TEST_F(TqThread_Test, WorkRunsOnTheWorkerAndTheCompletionOnTheMainThreadAfterIt)
{
    TqThread thread(nullptr);
    Steps steps;
    const std::thread::id main_id = std::this_thread::get_id();
    std::atomic<bool> work_on_main{true}, after_on_main{true};
    bool completion_on_main = false, running_at_completion = true;
    thread.OnExecute = [&](TComponent* sender) {
        EXPECT_EQ(sender, &thread);
        // Current returns the thread whose work is running on the calling thread; once the run
        // ends it is nullptr on the main thread.
        EXPECT_EQ(TqThread::Current(), &thread);
        work_on_main = std::this_thread::get_id() == main_id;
        steps.Add("execute");
    };
    thread.After_Exec_Under_Thread = [&] {
        after_on_main = std::this_thread::get_id() == main_id;
        steps.Add("after under thread");
    };
    thread.After_Exec_On_App_Thread = [&](TComponent*) {
        completion_on_main = std::this_thread::get_id() == main_id;
        // The thread no longer counts as running when its completion runs on the main thread.
        running_at_completion = thread.Thread_Is_Running();
        steps.Add("after on app thread");
    };
    ASSERT_TRUE(thread.Execute_Thread());
    // The third step runs only when the main thread processes the posted completion, so waiting
    // without pumping would never see it.
    ASSERT_TRUE(Pump_Until([&] { return steps.Get().size() == 3; }));
    EXPECT_EQ(steps.Get(), (std::vector<std::string>{"execute", "after under thread", "after on app thread"}));
    EXPECT_FALSE(work_on_main);
    EXPECT_FALSE(after_on_main);
    EXPECT_TRUE(completion_on_main);
    EXPECT_FALSE(running_at_completion);
    EXPECT_EQ(TqThread::Current(), nullptr);
}

TEST_F(TqThread_Test, ExecuteWhileRunningStartsNoSecondWorker)
{
    TqThread thread(nullptr);
    std::atomic<int> runs{0};
    std::atomic<bool> release{false};
    thread.OnExecute = [&](TComponent*) {
        ++runs;
        // The work blocks here, so the second Execute_Thread below comes while the first run is
        // still going and is refused.
        release.wait(false);
    };
    EXPECT_TRUE(thread.Execute_Thread());
    EXPECT_FALSE(thread.Execute_Thread());
    release = true;
    release.notify_all();
    ASSERT_TRUE(Pump_Until([&] { return !thread.Thread_Is_Running(); }));
    EXPECT_EQ(runs, 1);
    // Once ended it starts again.
    EXPECT_TRUE(thread.Execute_Thread());
    ASSERT_TRUE(Pump_Until([&] { return runs == 2 && !thread.Thread_Is_Running(); }));
}

TEST_F(TqThread_Test, SyncRunsTheCallOnTheMainThreadAndTheWorkerWaitsForIt)
{
    TqThread thread(nullptr);
    const std::thread::id main_id = std::this_thread::get_id();
    bool ran_on_main = false;
    std::atomic<bool> synced{false}, saw_result{false}, finished{false};
    int value = 0;
    thread.OnExecute = [&](TComponent*) {
        // The call runs on the main thread while the worker waits, so value is already 42 when
        // Sync_With_App_GUI returns true.
        synced = thread.Sync_With_App_GUI([&] {
            ran_on_main = std::this_thread::get_id() == main_id;
            value = 42;
        });
        saw_result = value == 42;
        // The notify variant passes the thread itself as sender and also waits for the main
        // thread.
        bool notified = thread.Sync_Notify_Event_With_App_GUI([&](TComponent* sender) {
            EXPECT_EQ(sender, &thread);
            ++value;
        });
        saw_result = saw_result && notified && value == 43;
        finished = true;
    };
    thread.Execute_Thread();
    ASSERT_TRUE(Pump_Until([&] { return finished && !thread.Thread_Is_Running(); }));
    EXPECT_TRUE(synced);
    EXPECT_TRUE(ran_on_main);
    EXPECT_TRUE(saw_result);
}

TEST_F(TqThread_Test, SyncIsRefusedWhenNotRunningAndOnAPlainThread)
{
    TqThread thread(nullptr);
    int runs = 0;
    // Refused while no worker is running, and the call is not run.
    EXPECT_FALSE(thread.Sync_With_App_GUI([&] { ++runs; }));
    // With Direct_OS_Threading_API set, sync is refused even from inside the worker.
    thread.Direct_OS_Threading_API = true;
    std::atomic<bool> refused{false}, finished{false};
    thread.OnExecute = [&](TComponent*) {
        refused = !thread.Sync_With_App_GUI([&] { ++runs; });
        finished = true;
    };
    thread.Execute_Thread();
    ASSERT_TRUE(Pump_Until([&] { return finished && !thread.Thread_Is_Running(); }));
    EXPECT_TRUE(refused);
    EXPECT_EQ(runs, 0);
}

// While the worker runs, every Flagged_Component under the flag parent is flagged, by default the
// thread's owner and including components nested in a child module. Components under other parents
// are left alone, and the flags are cleared when the run ends.
TEST_F(TqThread_Test, TheFlagParentsComponentsAreFlaggedWhileTheWorkerRuns)
{
    TComponent owner(nullptr);
    auto* table = new Flagged_Component(&owner);
    auto* module = new TComponent(&owner);
    auto* module_table = new Flagged_Component(module);
    auto* thread = new TqThread(&owner);
    TComponent other_parent(nullptr);
    auto* other_table = new Flagged_Component(&other_parent);
    std::atomic<bool> seen_flagged{false}, done{false};
    thread->OnExecute = [&](TComponent*) {
        seen_flagged = table->flag && module_table->flag && !other_table->flag;
        done = true;
    };
    thread->Execute_Thread();
    ASSERT_TRUE(Pump_Until([&] { return done && !table->flag && !module_table->flag; }));
    EXPECT_TRUE(seen_flagged);

    // Setting the flag parent switches the flagging to that parent's components for the next run.
    thread->rt_Set_Components_Thread_Flag_On_Parent = &other_parent;
    done = false;
    thread->OnExecute = [&](TComponent*) {
        seen_flagged = other_table->flag && !table->flag;
        done = true;
    };
    thread->Execute_Thread();
    ASSERT_TRUE(Pump_Until([&] { return done && !thread->Thread_Is_Running() && !other_table->flag; }));
    EXPECT_TRUE(seen_flagged);
}

TEST_F(TqThread_Test, CommandCannotChangeWhileTheThreadRuns)
{
    TqThread thread(nullptr);
    thread.Set_Name(u"Receiver");
    // Set before the run starts, so it is accepted.
    thread.Set_Command_For_Thread(3);
    EXPECT_EQ(thread.Command_For_Thread(), 3);
    std::atomic<bool> finished{false};
    thread.OnExecute = [&](TComponent*) {
        EXPECT_EQ(thread.Command_For_Thread(), 3);
        // From inside the work the change is refused: the value stays 3 and one message box names
        // the thread and the property.
        thread.Set_Command_For_Thread(4);
        finished = true;
    };
    thread.Execute_Thread();
    ASSERT_TRUE(Pump_Until([&] { return finished && !thread.Thread_Is_Running(); }));
    EXPECT_EQ(thread.Command_For_Thread(), 3);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], u"YOU CANNOT SET \"Receiver.Command_For_Thread\" inside the thread procedure (event)");
}

TEST_F(TqThread_Test, ErrorsInTheWorkAreShownAndTheThreadStillEndsNormally)
{
    TqThread thread(nullptr);
    thread.Set_Name(u"Loader");
    bool completed = false;
    // An exception from each of the three handlers is caught and shown with the handler's name and
    // the thread's name, and the run still goes on to its completion.
    thread.OnExecute = [](TComponent*) { throw std::runtime_error("work failed"); };
    thread.After_Exec_Under_Thread = [] { throw 5; };
    thread.After_Exec_On_App_Thread = [&](TComponent*) {
        completed = true;
        throw std::runtime_error("completion failed");
    };
    thread.Execute_Thread();
    ASSERT_TRUE(Pump_Until([&] { return completed; }));
    EXPECT_EQ(boxes.Texts(), (std::vector<std::u16string>{u"Exception on TqThread.OnExecute Loader",
                                                          u"Exception on TqThread.After_Exec_Under_Thread Loader",
                                                          u"Exception on TqThread.After_Exec_On_App_Thread Loader"}));
}

TEST_F(TqThread_Test, TerminateStopsAWaitingWorkerAndSkipsTheCompletion)
{
    TqThread thread(nullptr);
    std::atomic<bool> started{false}, woke_stopped{false}, saw_current_stop{false};
    bool completed = false;
    thread.OnExecute = [&](TComponent*) {
        started = true;
        // Sleep_Unless_Stopped returns false when a stop cuts the sleep short;
        // Current_Thread_Stop_Requested then reports the stop from inside the worker, and false on
        // the main thread.
        woke_stopped = !thread.Sleep_Unless_Stopped(Patience_Ms * 10);
        saw_current_stop = Current_Thread_Stop_Requested();
    };
    thread.After_Exec_On_App_Thread = [&](TComponent*) { completed = true; };
    thread.Execute_Thread();
    ASSERT_TRUE(Wait_Until([&] { return started.load(); }));
    EXPECT_FALSE(Current_Thread_Stop_Requested());
    // Returns only after the worker has ended, so the flags set by the worker are already true on
    // the next lines.
    thread.Terminate_NOW_With_Memory_Leak();
    EXPECT_FALSE(thread.Thread_Is_Running());
    EXPECT_TRUE(woke_stopped);
    EXPECT_TRUE(saw_current_stop);
    // The ended worker posted its end before it was joined.
    ASSERT_TRUE(Pump_Past_Posted());
    // The completion is skipped for a terminated run, even after the posted messages are
    // processed.
    EXPECT_FALSE(completed);
}

TEST_F(TqThread_Test, TerminateReleasesAWorkerWaitingForTheMainThread)
{
    TqThread thread(nullptr);
    std::atomic<bool> waiting{false}, synced{true};
    bool ran = false;
    thread.OnExecute = [&](TComponent*) {
        waiting = true;
        // The worker blocks here; terminating releases it with false, and the handed-over call is
        // dropped rather than run later.
        synced = thread.Sync_With_App_GUI([&] { ran = true; });
    };
    thread.Execute_Thread();
    ASSERT_TRUE(Wait_Until([&] { return waiting.load(); }));
    // The main thread never pumps: without the release this would wait for ever.
    thread.Terminate_NOW_With_Memory_Leak();
    EXPECT_FALSE(synced);
    Application().Process_Messages();
    EXPECT_FALSE(ran);
}

TEST_F(TqThread_Test, AHandedOverCallMayFreeTheThreadThatWaitsForIt)
{
    TComponent owner(nullptr);
    auto* thread = new TqThread(&owner);
    // The token expires when the thread object is destroyed, which lets the test wait for the
    // deletion without touching a freed pointer.
    std::weak_ptr<void> alive = thread->Alive_Token();
    std::atomic<bool> returned{false};
    thread->OnExecute = [&](TComponent*) {
        // The disconnect handler ends the session that owns this very thread.
        thread->Sync_With_App_GUI([&] { delete thread; });
        returned = true;
    };
    thread->Execute_Thread();
    ASSERT_TRUE(Pump_Until([&] { return alive.expired(); }));
    EXPECT_TRUE(returned);
    EXPECT_TRUE(owner.Components().empty());
}

TEST_F(TqThread_Test, FreeingARunningThreadStopsAndWaitsForIt)
{
    std::atomic<bool> started{false}, finished{false};
    {
        TComponent owner(nullptr);
        auto* table = new Flagged_Component(&owner);
        auto* thread = new TqThread(&owner);
        thread->OnExecute = [&](TComponent* sender) {
            started = true;
            // Loops in steps of 1 ms until a stop request makes Sleep_Unless_Stopped return false.
            while (static_cast<TqThread*>(sender)->Sleep_Unless_Stopped(1)) {
            }
            finished = true;
        };
        thread->Execute_Thread();
        ASSERT_TRUE(Wait_Until([&] { return started.load(); }));
        EXPECT_TRUE(table->flag);
        // Deleting a running thread requests a stop and waits: the work has finished and the flags
        // are cleared by the time delete returns.
        delete thread;
        EXPECT_TRUE(finished);
        EXPECT_FALSE(table->flag);
    }
    // Messages the worker posted before it was freed are still processed without trouble after the
    // thread is gone.
    EXPECT_TRUE(Pump_Past_Posted());
}

TEST_F(TqThread_Test, PopupMessageFromTheWorkerShowsOnTheMainThread)
{
    TqThread thread(nullptr);
    std::atomic<bool> finished{false};
    thread.OnExecute = [&](TComponent*) {
        // Called from the worker, the message is shown on the main thread with its text unchanged,
        // markup included.
        thread.PopupMessage(u"<b>Done</b>", u"Title", true);
        finished = true;
    };
    thread.Execute_Thread();
    ASSERT_TRUE(Pump_Until([&] { return finished && !thread.Thread_Is_Running(); }));
    EXPECT_EQ(boxes.Texts(), std::vector<std::u16string>{u"<b>Done</b>"});
}

TEST_F(TqThread_Test, TheCompletionMayFreeItsThread)
{
    auto* thread = new TqThread(nullptr);
    std::weak_ptr<void> alive = thread->Alive_Token();
    int completions = 0;
    thread->OnExecute = [](TComponent*) {};
    thread->After_Exec_On_App_Thread = [&](TComponent* sender) {
        ++completions;
        // The completion may delete its own thread; it runs exactly once and the token then
        // expires.
        delete sender;
    };
    thread->Execute_Thread();
    ASSERT_TRUE(Pump_Until([&] { return alive.expired(); }));
    EXPECT_EQ(completions, 1);
}
