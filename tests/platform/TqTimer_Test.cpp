/*
 * Tests for TqTimer as driven through the message pump. They cover how the interval is set, how
 * Run starts the timer in looping and one-shot mode, and how Stop ends it. They also check that
 * handler calls never overlap, even when a handler pumps messages itself, and what happens when a
 * handler throws or frees its own timer. The Que_On_Thread variant runs its work on a worker
 * thread, and a death test ends the application's loop.
 */
#include "platform/TqThread.h"
#include "platform/TqTimer.h"

#include "support/Capture_Message_Boxes.h"
#include "support/Flagged_Component.h"
#include "support/Message_Pump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// How long the worker in the freeing test sleeps unless stopped; finished being true right after
// delete shows the destructor waited for it rather than for the full time.
constexpr int64_t Patience_Ms = 5000;

}  // namespace

TEST(TqTimer, IntervalIgnoresNegativeValuesAndZeroStopsTheTimer)
{
    TqTimer timer(nullptr);
    // A new timer reads 10.0 before any Set_Interval call.
    EXPECT_DOUBLE_EQ(timer.Interval(), 10.0);
    // A negative value is dropped and the old interval stays.
    timer.Set_Interval(-1);
    EXPECT_DOUBLE_EQ(timer.Interval(), 10.0);
    timer.OnQue = [](TComponent*) {};
    // Run starts the timer only when OnQue is set, as the next test shows.
    timer.Run();
    EXPECT_TRUE(timer.Timer_Is_ON());
    // Zero is stored, and the following Run leaves the timer off.
    timer.Set_Interval(0);
    EXPECT_DOUBLE_EQ(timer.Interval(), 0.0);
    timer.Run();
    EXPECT_FALSE(timer.Timer_Is_ON());
}

TEST(TqTimer, WithoutAHandlerRunDoesNotStart)
{
    TqTimer timer(nullptr);
    timer.Set_Interval(0.001);
    timer.Run();
    EXPECT_FALSE(timer.Timer_Is_ON());
}

TEST(TqTimer, LoopingTimerTicksUntilStoppedAndNeverOverlapsItsHandler)
{
    TqTimer timer(nullptr);
    timer.Set_Interval(0.002);
    int ticks = 0, depth = 0, deepest = 0;
    timer.OnQue = [&](TComponent* sender) {
        EXPECT_EQ(sender, &timer);
        // Busy_On_Que is true only while the handler runs, as the later check shows.
        EXPECT_TRUE(timer.Busy_On_Que());
        ++ticks;
        ++depth;
        // Ticks that fall due during the nested pump are not delivered into this call, so deepest
        // stays 1.
        deepest = std::max(deepest, depth);
        // A handler that waits with a nested loop, as a request does.
        Pump_Past_Timer(5);
        --depth;
        if (ticks == 4)
            timer.Stop();
    };
    timer.Run();
    ASSERT_TRUE(Pump_Until([&] { return ticks >= 4; }));
    // Pumping past further intervals shows that no tick follows the Stop made on the fourth call.
    ASSERT_TRUE(Pump_Past_Timer(10));
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(deepest, 1);
    EXPECT_FALSE(timer.Timer_Is_ON());
    EXPECT_FALSE(timer.Busy_On_Que());
}

TEST(TqTimer, RunOnceTicksOnceAndSwitchesOff)
{
    TqTimer timer(nullptr);
    timer.Set_Interval(0.001);
    int ticks = 0;
    timer.OnQue = [&](TComponent*) { ++ticks; };
    timer.Run(true);
    // A one-shot Run reports the timer on until its single tick has fired.
    EXPECT_TRUE(timer.Timer_Is_ON());
    ASSERT_TRUE(Pump_Until([&] { return ticks == 1; }));
    ASSERT_TRUE(Pump_Past_Timer(5));
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(timer.Timer_Is_ON());
}

TEST(TqTimer, RunOnceInsideItsOwnHandlerWarnsAndStillGivesOneMoreTick)
{
    Capture_Message_Boxes boxes;
    TqTimer timer(nullptr);
    timer.Set_Interval(0.001);
    int ticks = 0;
    timer.OnQue = [&](TComponent*) {
        // On the first call, a one-shot Run inside the handler raises the captured message box and
        // still arms one more tick, so ticks ends at 2.
        if (++ticks == 1)
            timer.Run(true);
    };
    timer.Run(true);
    ASSERT_TRUE(Pump_Until([&] { return ticks == 2; }));
    ASSERT_TRUE(Pump_Past_Timer(5));
    EXPECT_EQ(ticks, 2);
    EXPECT_FALSE(timer.Timer_Is_ON());
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], u"You cannot use TqTimer.Run(once) inside timer event !");
}

TEST(TqTimer, ATickThatArrivesWhileTheHandlerRunsIsNotLost)
{
    Capture_Message_Boxes boxes;
    TqTimer timer(nullptr);
    timer.Set_Interval(0.001);
    int ticks = 0;
    timer.OnQue = [&](TComponent*) {
        // The tick armed here falls due while the handler is still pumping; it must be delivered
        // after the handler returns for ticks to reach 2.
        if (++ticks == 1) {
            timer.Run(true);
            Pump_Past_Timer(5);  // the armed tick comes meanwhile and finds the handler busy
        }
    };
    timer.Run(true);
    ASSERT_TRUE(Pump_Until([&] { return ticks == 2; }));
}

TEST(TqTimer, AnErrorInTheHandlerDoesNotStopTheTimer)
{
    TqTimer timer(nullptr);
    timer.Set_Interval(0.001);
    int ticks = 0;
    timer.OnQue = [&](TComponent*) {
        ++ticks;
        throw std::runtime_error("handler failed");
    };
    timer.Run();
    // Each call throws, yet ticks keeps climbing, so the exception neither stops the timer nor
    // escapes the pump.
    ASSERT_TRUE(Pump_Until([&] { return ticks >= 3; }));
    EXPECT_TRUE(timer.Timer_Is_ON());
}

TEST(TqTimer, AHandlerMayFreeItsTimer)
{
    auto* timer = new TqTimer(nullptr);
    timer->Set_Interval(0.001);
    bool freed = false;
    timer->OnQue = [&](TComponent*) {
        delete timer;
        freed = true;
    };
    timer->Run();
    ASSERT_TRUE(Pump_Until([&] { return freed; }));
    // After the handler deletes the timer, pumping past further intervals must not reach it again.
    EXPECT_TRUE(Pump_Past_Timer(5));  // nothing left of it fires
}

TEST(TqTimer, FreeingAnArmedTimerCancelsItsTick)
{
    int ticks = 0;
    {
        TComponent owner(nullptr);
        auto* timer = new TqTimer(&owner);
        timer->Set_Interval(0.001);
        timer->OnQue = [&](TComponent*) { ++ticks; };
        timer->Run();
        // The tick is due before the block ends; the timer goes with owner there and is never
        // deleted directly, so a pending tick must be cancelled.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the tick is due now
    }
    ASSERT_TRUE(Pump_Past_Timer(5));
    EXPECT_EQ(ticks, 0);
}

TEST(TqTimer, QueOnThreadRunsOnAWorkerWithTheOwnersComponentsFlagged)
{
    TComponent owner(nullptr);
    auto* table = new Flagged_Component(&owner);
    auto* timer = new TqTimer(&owner);
    timer->Set_Interval(0.001);
    std::atomic<int> ticks{0}, overlapping{0}, running{0};
    std::atomic<bool> flagged_during_work{true}, on_main{false};
    const std::thread::id main_id = std::this_thread::get_id();
    timer->Que_On_Thread = [&](TqThread* thread) {
        // running counts calls in progress; a second one at once marks an overlap.
        if (++running > 1)
            ++overlapping;
        if (std::this_thread::get_id() == main_id)
            on_main = true;
        if (!table->flag)
            flagged_during_work = false;
        EXPECT_EQ(thread, timer->Thread());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ++ticks;
        --running;
    };
    timer->Run();
    ASSERT_TRUE(Pump_Until([&] { return ticks >= 3; }));
    // Stop(true) returns with the worker finished, as the following checks show.
    timer->Stop(true);
    EXPECT_FALSE(timer->Thread_Is_Running());
    EXPECT_FALSE(timer->Busy_On_Que());
    EXPECT_FALSE(on_main);
    EXPECT_TRUE(flagged_during_work);
    EXPECT_EQ(overlapping, 0);
    // The flag on owner's component is cleared through the pump, so the check waits for it.
    EXPECT_TRUE(Pump_Until([&] { return !table->flag; }));
}

TEST(TqTimer, FreeingATimerWhoseWorkerRunsWaitsForTheWorker)
{
    std::atomic<bool> started{false}, finished{false};
    auto* timer = new TqTimer(nullptr);
    timer->Set_Interval(0.001);
    timer->Que_On_Thread = [&](TqThread* thread) {
        started = true;
        thread->Sleep_Unless_Stopped(Patience_Ms);
        finished = true;
    };
    timer->Run();
    ASSERT_TRUE(Pump_Until([&] { return started.load(); }));
    delete timer;
    EXPECT_TRUE(finished);
    EXPECT_TRUE(Pump_Past_Posted());
}

TEST(TqTimerDeathTest, TheApplicationsEndStopsTheTimers)
{
    // The threadsafe style runs the child as a fresh process, which suits a test that starts timer
    // threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TqTimer timer(nullptr);
            timer.Set_Interval(0.001);
            int ticks = 0;
            timer.OnQue = [&](TComponent*) {
                // Terminate on the second tick ends Application().Run; the exit code reports
                // whether the timer then switched off.
                if (++ticks == 2)
                    Application().Terminate();
            };
            timer.Run();
            Application().Run();
            // The loop has ended; messages are still handled, and the next tick stops the timer.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Application().Process_Messages();
            std::exit(ticks == 2 && !timer.Timer_Is_ON() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
