/*
 * Tests the message loop behind Application(): handles that receive posted or sent messages,
 * posted calls, timers, nested Run_Until loops, Synchronize from workers, a plugged event source,
 * and TqComponent lifetimes. Recording_Target allocates a handle whose callback copies each
 * message into a log the test owns and then runs an optional hook. Its destructor releases the
 * handle, and the dropped-message tests depend on that. The Pump_ helpers drive the loop on the
 * test's own thread. Loops and dispatch run only there, as the worker tests show, while posts,
 * wakes and Synchronize come from any thread.
 */
#include "platform/TqApplication.h"
#include "platform/TqComponent.h"

#include "support/Message_Pump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Generous: a loop that works returns long before this.
constexpr int64_t Patience_Ms = 5000;

// Only these fields are copied out of each delivered message. The message itself is not kept.
struct Recorded {
    TqHandle Handle;
    uint32_t Msg;
    uint64_t WParam;
};

// A handle whose messages are written down; released with the object.
class Recording_Target {
public:
    explicit Recording_Target(std::vector<Recorded>& log)
    {
        // The callback captures this and log, so both must outlive the handle, which the
        // destructor releases. on_message is read at delivery time, so tests may set it after
        // construction.
        handle = Application().Allocate_Handle([this, &log](TqMessage& m) {
            log.push_back({m.Handle, m.Msg, m.WParam});
            if (on_message)
                on_message(m);
        });
    }
    ~Recording_Target() { Application().Release_Handle(handle); }

    TqHandle handle;
    std::function<void(TqMessage&)> on_message;
};

}  // namespace

TEST(TqApplication, PostedMessagesArriveInOrderAtTheirOwnHandles)
{
    std::vector<Recorded> log;
    Recording_Target a(log), b(log);
    const std::vector<std::pair<TqHandle, uint64_t>> posts = {
        {a.handle, 1}, {b.handle, 2}, {a.handle, 3}, {a.handle, 4}, {b.handle, 5}};
    // Posts to two handles are interleaved. The log must match this order across both handles, not
    // just per handle.
    for (auto [handle, value] : posts)
        ASSERT_TRUE(Application().Post_Message(handle, qm_User, value));
    Application().Process_Messages();
    ASSERT_EQ(log.size(), posts.size());
    for (size_t i = 0; i < posts.size(); ++i) {
        EXPECT_EQ(log[i].Handle, posts[i].first);
        EXPECT_EQ(log[i].WParam, posts[i].second);
    }
}

TEST(TqApplication, MessagesAndCallsForAReleasedHandleAreDropped)
{
    std::vector<Recorded> log;
    int calls = 0;
    TqHandle gone;
    {
        Recording_Target target(log);
        gone = target.handle;
        // A message, a call and a repeating timer are all left queued when the handle is released
        // at the end of this block.
        Application().Post_Message(gone, qm_User, 1);
        Application().Post_Call(gone, [&] { ++calls; });
        ASSERT_TRUE(Application().Set_Timer(gone, 7, 1, true));
    }
    // Once the handle is released, posting, calling and arming are refused with false.
    // Send_Message returns 0 without delivery.
    EXPECT_FALSE(Application().Post_Message(gone, qm_User, 2));
    EXPECT_FALSE(Application().Post_Call(gone, [&] { ++calls; }));
    EXPECT_FALSE(Application().Set_Timer(gone, 8, 1, false));
    EXPECT_FALSE(Application().Timer_Is_Set(gone, 7));
    // These pump long enough that anything still queued for the released handle would have
    // arrived, yet the log stays empty.
    ASSERT_TRUE(Pump_Past_Posted());
    ASSERT_TRUE(Pump_Past_Timer(3));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Application().Send_Message(gone, qm_User), 0);
}

TEST(TqApplication, AHandleReleasedByAnEarlierMessageGetsNoMore)
{
    std::vector<Recorded> log;
    auto victim = std::make_unique<Recording_Target>(log);
    Recording_Target killer(log);
    // The killer releases the victim while the queue is being drained. The victim's message,
    // posted before that release, is then dropped.
    killer.on_message = [&](TqMessage&) { victim.reset(); };
    TqHandle victim_handle = victim->handle;
    Application().Post_Message(killer.handle, qm_User, 1);
    Application().Post_Message(victim_handle, qm_User, 2);
    Application().Process_Messages();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].WParam, 1u);
}

TEST(TqApplication, CallsPostedFromManyThreadsKeepEachThreadsOrder)
{
    constexpr int Threads = 4, Per_Thread = 200;
    std::vector<std::vector<int>> seen(Threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t)
        workers.emplace_back([t, &seen] {
            for (int i = 0; i < Per_Thread; ++i)
                Application().Post_Call(0, [t, i, &seen] { seen[t].push_back(i); });
        });
    for (auto& worker : workers)
        worker.join();
    ASSERT_TRUE(Pump_Until([&] {
        for (auto& s : seen)
            if (s.size() < size_t(Per_Thread))
                return false;
        return true;
    }));
    // Each thread's calls ran in the order it posted them. How the threads interleave is not
    // checked.
    for (auto& s : seen)
        for (int i = 0; i < Per_Thread; ++i)
            ASSERT_EQ(s[i], i);
}

TEST(TqApplication, APostFromAnotherThreadWakesAWaitingLoop)
{
    std::vector<Recorded> log;
    Recording_Target target(log);
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the loop is asleep by then
        Application().Post_Message(target.handle, qm_User, 9);
    });
    // One wait with no time-out of its own to end it early: only the post can.
    EXPECT_TRUE(Application().Run_Until([&] { return !log.empty(); }, Patience_Ms));
    worker.join();
}

TEST(TqApplication, OneShotTimerFiresOnceAndRepeatingTimerAgain)
{
    std::vector<Recorded> log;
    Recording_Target target(log);
    // Timer 1 fires once and timer 2 repeats, both at interval 2. Deliveries arrive as qm_Timer
    // with the timer id in WParam, which count() filters on.
    ASSERT_TRUE(Application().Set_Timer(target.handle, 1, 2, false));
    ASSERT_TRUE(Application().Set_Timer(target.handle, 2, 2, true));
    auto count = [&](uint64_t id) {
        return std::count_if(log.begin(), log.end(), [id](const Recorded& r) { return r.WParam == id; });
    };
    ASSERT_TRUE(Pump_Until([&] { return count(2) >= 4; }));
    // After four repeats the one-shot has fired once and is no longer set.
    EXPECT_EQ(count(1), 1);
    EXPECT_FALSE(Application().Timer_Is_Set(target.handle, 1));
    EXPECT_TRUE(Application().Timer_Is_Set(target.handle, 2));
    for (const Recorded& r : log)
        EXPECT_EQ(r.Msg, qm_Timer);
    EXPECT_TRUE(Application().Kill_Timer(target.handle, 2));
    size_t after_kill = log.size();
    // After Kill_Timer, no further ticks arrive.
    ASSERT_TRUE(Pump_Past_Timer(5));
    EXPECT_EQ(log.size(), after_kill);
}

TEST(TqApplication, ArmingAgainReplacesTheTimerAndNegativeIntervalsAreRefused)
{
    std::vector<Recorded> log;
    Recording_Target target(log);
    // A negative interval is refused.
    EXPECT_FALSE(Application().Set_Timer(target.handle, 1, -5, false));
    ASSERT_TRUE(Application().Set_Timer(target.handle, 1, 60000, false));
    // Re-arming id 1 replaces the minute-long timer. A single delivery with the timer no longer
    // set shows no second timer was left behind.
    ASSERT_TRUE(Application().Set_Timer(target.handle, 1, 0, false));  // the shortest wait
    ASSERT_TRUE(Pump_Until([&] { return !log.empty(); }));
    EXPECT_EQ(log.size(), 1u);
    EXPECT_FALSE(Application().Timer_Is_Set(target.handle, 1));  // the minute-long one is gone
}

TEST(TqApplication, TimersCountOnTheTimerClockAndWakeTheLoopWhenItMovesOn)
{
    std::vector<Recorded> log;
    Recording_Target target(log);
    TqClock clock(0.001);  // stands still unless moved on
    // Due times are now measured on this clock instead of the real one.
    Application().Set_Timer_Clock(&clock);
    ASSERT_TRUE(Application().Set_Timer(target.handle, 3, 60000, false));
    // The timer is 1 ms short of due, so processing delivers nothing.
    clock.Advance_Ms(59999);
    Application().Process_Messages();
    EXPECT_TRUE(log.empty());
    // A loop waiting for the minute wakes once the clock has moved on.
    std::thread mover([&] {
        clock.Advance_Ms(1);
        Application().Wake();
    });
    const bool fired = Application().Run_Until([&] { return !log.empty(); }, Patience_Ms);
    mover.join();
    // The real clock is restored before the ASSERT below. A failing assertion returns early, which
    // would otherwise leave this local clock installed for later tests.
    Application().Set_Timer_Clock(nullptr);
    ASSERT_TRUE(fired);
    EXPECT_EQ(log.front().WParam, 3u);
}

TEST(TqApplication, RepeatingTimerIsNotReenteredWhileItsHandlerRunsANestedLoop)
{
    std::vector<Recorded> log;
    Recording_Target target(log);
    int depth = 0, deepest = 0, ticks = 0, other_ticks = 0;
    target.on_message = [&](TqMessage& m) {
        if (m.WParam == 2) {
            ++other_ticks;
            return;
        }
        ++ticks;
        ++depth;
        deepest = std::max(deepest, depth);
        // Only the first tick of timer 1 enters the nested loop. The loop waits there for five
        // more ticks of timer 2.
        if (ticks == 1) {
            // The nested loop keeps serving the other timer, never this one.
            int wanted = other_ticks + 5;
            Application().Run_Until([&] { return other_ticks >= wanted; }, Patience_Ms);
        }
        --depth;
    };
    ASSERT_TRUE(Application().Set_Timer(target.handle, 1, 1, true));
    ASSERT_TRUE(Application().Set_Timer(target.handle, 2, 1, true));
    ASSERT_TRUE(Pump_Until([&] { return ticks >= 3; }));
    // deepest of 1 shows timer 1 never re-entered its own handler during the nested loop. ticks
    // reaching 3 shows it resumed afterwards.
    EXPECT_EQ(deepest, 1);
    EXPECT_GE(other_ticks, 5);
}

TEST(TqApplication, SynchronizeRunsOnTheMainThreadWhileTheWorkerWaits)
{
    std::thread::id ran_on;
    std::atomic<bool> call_done{false}, worker_saw_done{false}, worker_finished{false};
    bool result = false;
    std::thread worker([&] {
        // The worker blocks here until the main thread has run the callable, so call_done is
        // already true when the call returns.
        result = Application().Synchronize([&] {
            ran_on = std::this_thread::get_id();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            call_done = true;
        });
        worker_saw_done = call_done.load();
        worker_finished = true;
        // Wakes the main thread's pump so it re-checks worker_finished.
        Application().Wake();
    });
    ASSERT_TRUE(Pump_Until([&] { return worker_finished.load(); }));
    worker.join();
    EXPECT_TRUE(result);
    EXPECT_EQ(ran_on, std::this_thread::get_id());
    EXPECT_TRUE(worker_saw_done);
}

TEST(TqApplication, SynchronizeOnTheMainThreadRunsAtOnceAndSwallowsErrors)
{
    int runs = 0;
    // On the main thread the callable runs at once. An exception it throws is caught, and the
    // result is still true.
    EXPECT_TRUE(Application().Synchronize([&] { ++runs; }));
    EXPECT_TRUE(Application().Synchronize([&] {
        ++runs;
        throw std::runtime_error("handler failed");
    }));
    EXPECT_EQ(runs, 2);
}

TEST(TqApplication, AnAbandonedSynchronizeReturnsWithoutTheMainThread)
{
    std::atomic<bool> abandon{false}, returned{false};
    bool ran = false, result = true;
    std::thread worker([&] {
        // The worker waits for a main thread that never pumps.
        result = Application().Synchronize([&] { ran = true; }, &abandon);
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    abandon = true;
    // Setting abandon and waking the waiting workers lets Synchronize return false without the
    // main thread. The call it had queued is dropped.
    Application().Wake_Waiting_Workers();
    worker.join();  // the main thread never pumped: the worker gave up by itself
    EXPECT_TRUE(returned);
    EXPECT_FALSE(result);
    Application().Process_Messages();
    EXPECT_FALSE(ran);  // a dropped call never runs later
    // Already abandoned: refused at once.
    bool refused = false;
    // The main thread is blocked in join() here, so this returns only if Synchronize refuses
    // without waiting for the main thread.
    std::thread([&] { refused = !Application().Synchronize([&] { ran = true; }, &abandon); }).join();
    EXPECT_TRUE(refused);
}

TEST(TqApplication, SendMessageFromAWorkerIsAnsweredOnTheMainThread)
{
    std::vector<Recorded> log;
    Recording_Target target(log);
    std::thread::id handled_on;
    target.on_message = [&](TqMessage& m) {
        handled_on = std::this_thread::get_id();
        m.Result = int64_t(m.WParam) * 2;
    };
    std::atomic<int64_t> answer{0};
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        // The worker blocks until the handler has run on the main thread, then returns its Result,
        // so 21 becomes 42.
        answer = Application().Send_Message(target.handle, qm_User, 21);
        finished = true;
        Application().Wake();
    });
    ASSERT_TRUE(Pump_Until([&] { return finished.load(); }));
    worker.join();
    EXPECT_EQ(answer, 42);
    EXPECT_EQ(handled_on, std::this_thread::get_id());
    // Sent from the main thread, the message is handled directly and 5 comes back as 10.
    EXPECT_EQ(Application().Send_Message(target.handle, qm_User, 5), 10);
}

TEST(TqApplication, NestedModalLoopEndsWhenAskedAndTheOuterLoopGoesOn)
{
    std::vector<Recorded> log;
    Recording_Target target(log);
    bool modal_done = false, modal_result = false, outer_done = false;
    std::vector<uint64_t> order;
    target.on_message = [&](TqMessage& m) {
        order.push_back(m.WParam);
        // Message 1 opens a nested loop that only message 2 can end. Message 3 is posted after the
        // nested loop ends, so the outer loop must still handle it, giving the order 1, 2, 100, 3.
        if (m.WParam == 1) {
            // A dialog: runs until a later message closes it.
            Application().Post_Message(target.handle, qm_User, 2);
            modal_result = Application().Run_Until([&] { return modal_done; }, Patience_Ms);
            order.push_back(100);
            Application().Post_Message(target.handle, qm_User, 3);
        } else if (m.WParam == 2) {
            modal_done = true;
        } else {
            outer_done = true;
        }
    };
    Application().Post_Message(target.handle, qm_User, 1);
    ASSERT_TRUE(Pump_Until([&] { return outer_done; }));
    EXPECT_TRUE(modal_result);
    EXPECT_EQ(order, (std::vector<uint64_t>{1, 2, 100, 3}));
}

TEST(TqApplication, ModalLoopGivesUpAfterItsTimeOut)
{
    // Run_Until returns false when it times out. On a worker it returns false at once, even when
    // its condition is already true.
    EXPECT_FALSE(Application().Run_Until([] { return false; }, 5));
    bool on_worker = true;
    std::thread([&] { on_worker = Application().Run_Until([] { return true; }); }).join();
    EXPECT_FALSE(on_worker);  // a loop belongs to the main thread
}

TEST(TqApplication, ProcessMessagesIsBoundedAgainstAHandlerThatKeepsPosting)
{
    std::vector<Recorded> log;
    Recording_Target target(log);
    // Every delivery posts another message. Process_Messages must stop after a bounded number of
    // them rather than drain forever.
    target.on_message = [&](TqMessage&) { Application().Post_Message(target.handle, qm_User); };
    Application().Post_Message(target.handle, qm_User);
    Application().Process_Messages();
    EXPECT_GE(log.size(), 1u);
    EXPECT_LT(log.size(), 1000u);
}

TEST(TqApplication, ProcessMessagesOnAWorkerDoesNothing)
{
    int calls = 0;
    Application().Post_Call(0, [&] { ++calls; });
    // Called on a worker, Process_Messages leaves the queued call alone. The call runs once
    // Process_Messages is called on the main thread.
    std::thread([] { Process_Messages(); }).join();
    EXPECT_EQ(calls, 0);
    Process_Messages();
    EXPECT_EQ(calls, 1);
}

namespace {

// A host's event source: counts what the loop asks of it.
class Counting_Source : public TqEvent_Source {
public:
    void Wake() override
    {
        // wakes is atomic because posts from workers call Wake on their own thread. dispatches
        // changes only on the loop's thread.
        ++wakes;
        TqEvent_Source::Wake();
    }
    bool Dispatch_Pending() override
    {
        ++dispatches;
        // Reporting false tells the loop that the source handled no host events.
        return false;
    }
    std::atomic<int> wakes{0};
    int dispatches = 0;
};

}  // namespace

TEST(TqApplication, APluggedEventSourceIsWokenAndAskedForItsEvents)
{
    Counting_Source source;
    Application().Set_Event_Source(&source);
    int calls = 0;
    // A post from another thread must wake the plugged source.
    std::thread([&] { Application().Post_Call(0, [&] { ++calls; }); }).join();
    EXPECT_GE(source.wakes.load(), 1);
    Application().Process_Messages();
    EXPECT_EQ(calls, 1);
    EXPECT_GE(source.dispatches, 1);
    // The source is a local, so it is unplugged before the test ends so that later tests do not
    // reach a destroyed object.
    Application().Set_Event_Source(nullptr);
}

namespace {

class Answering_Component : public TqComponent {
public:
    using TqComponent::TqComponent;
    std::function<bool(TqMessage&)> answer;

protected:
    // With no answer set, every message is reported as unhandled.
    bool Message_Handler(TqMessage& message) override { return answer ? answer(message) : false; }
};

}  // namespace

TEST(TqComponent, UnhandledMessagesGetTheDefaultAnswerAndTheSessionMayEnd)
{
    Answering_Component component(nullptr);
    TqHandle handle = component.Window_Handle();
    // An unhandled message is answered with 0, but an unhandled qm_Query_End_Session is answered
    // with 1.
    EXPECT_EQ(Application().Send_Message(handle, qm_User, 1), 0);
    EXPECT_EQ(Application().Send_Message(handle, qm_Query_End_Session), 1);
    component.answer = [](TqMessage& m) {
        m.Result = 77;
        return m.Msg == qm_User;
    };
    EXPECT_EQ(Application().Send_Message(handle, qm_User), 77);
    component.answer = [](TqMessage& m) -> bool {
        m.Result = 5;
        throw std::runtime_error("broken handler");
    };
    // The handler sets Result to 5 and then throws. The exception is caught and the default answer
    // of 1 is returned instead.
    EXPECT_EQ(Application().Send_Message(handle, qm_Query_End_Session), 1);
}

TEST(TqComponent, FreeingAComponentWithPendingMessagesTimersAndCallsIsSafe)
{
    int delivered = 0;
    for (int round = 0; round < 20; ++round) {
        auto owner = std::make_unique<TComponent>(nullptr);
        // The owner frees this component, so no delete appears here.
        auto* component = new Answering_Component(owner.get());
        component->answer = [&](TqMessage&) {
            ++delivered;
            return true;
        };
        component->Post_Message(qm_User);
        component->Post_Call([&] { ++delivered; });
        Application().Set_Timer(component->Window_Handle(), 3, 1, true);
        owner.reset();  // frees the component with everything still queued
    }
    ASSERT_TRUE(Pump_Past_Posted());
    ASSERT_TRUE(Pump_Past_Timer(3));
    // Across all 20 rounds, none of the queued messages, calls or timer ticks reached a freed
    // component.
    EXPECT_EQ(delivered, 0);
}

TEST(TqComponent, AComponentMayBeFreedByItsOwnMessage)
{
    auto* component = new Answering_Component(nullptr);
    std::weak_ptr<void> alive = component->Alive_Token();
    int after = 0;
    component->answer = [&](TqMessage& m) {
        // The first message deletes the component from inside its own handler. The second one,
        // already queued, must not be delivered.
        if (m.Msg == qm_User)
            delete component;
        else
            ++after;
        return true;
    };
    component->Post_Message(qm_User);
    component->Post_Message(qm_User + 1);
    Application().Process_Messages();
    // The Alive_Token weak pointer expires when the component is destroyed.
    EXPECT_TRUE(alive.expired());
    EXPECT_EQ(after, 0);
}

TEST(TComponent, OwnersFreeWhatTheyOwnAndChildrenLeaveTheirOwner)
{
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* a = new TComponent(owner.get());
    auto* b = new TComponent(a);
    std::weak_ptr<void> b_alive = b->Alive_Token();
    auto* c = new TComponent(owner.get());
    // Components lists the direct children in creation order. b belongs to a, not to owner.
    EXPECT_EQ(owner->Components(), (std::vector<TComponent*>{a, c}));
    delete c;
    // Deleting a child removes it from its owner's list.
    EXPECT_EQ(owner->Components(), (std::vector<TComponent*>{a}));
    owner.reset();
    // Freeing the owner frees a, and a in turn frees its own child b.
    EXPECT_TRUE(b_alive.expired());
}
