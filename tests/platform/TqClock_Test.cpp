#include "platform/Date_Time.h"
#include "platform/TqClock.h"

#include <gtest/gtest.h>

#include <chrono>

TEST(TqClock, TheSystemClockIsTheRealUtcClock)
{
    TDateTime before = Now_UTC();
    TDateTime now = TqClock::System().Now_UTC();
    TDateTime after = Now_UTC();
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
    EXPECT_EQ(TqClock::System().Real_Ms(50), 50);
}

TEST(TqClock, AFastClockPlaysSecondsOutInMilliseconds)
{
    TqClock clock(1000);
    int64_t clock_start = clock.Now_Ms();
    clock.Sleep_Ms(20000);  // twenty seconds of this clock, in twenty real milliseconds
    EXPECT_GE(clock.Now_Ms() - clock_start, 20000);
    EXPECT_EQ(clock.Real_Ms(20000), 20);
    EXPECT_EQ(clock.Real_Ms(1), 1);  // never zero for a real wait
    EXPECT_EQ(clock.Real_Ms(0), 0);
}

TEST(TqClock, AdvancingMovesBothTheDateTimeAndTheMilliseconds)
{
    // Both move by the ten seconds, plus no more than the real time the test itself took.
    const auto real_start = std::chrono::steady_clock::now();
    TqClock clock;
    TDateTime before = clock.Now_UTC();
    int64_t ms_before = clock.Now_Ms();
    clock.Advance_Ms(10 * 1000);
    clock.Advance_Ms(-5000);  // the clock never goes back
    const int64_t moved_ms = clock.Now_Ms() - ms_before;
    const double moved_date_ms = (clock.Now_UTC() - before) * 86400000.0;
    const auto real_ms = std::chrono::ceil<std::chrono::milliseconds>(std::chrono::steady_clock::now() - real_start).count();
    EXPECT_GE(moved_ms, 10000);
    EXPECT_LE(moved_ms, 10000 + real_ms);
    EXPECT_GE(moved_date_ms, 10000 - 1);
    EXPECT_LE(moved_date_ms, 10000 + real_ms + 1);
}

TEST(TqClock, NonsenseSpeedsAreMadeSafe)
{
    EXPECT_DOUBLE_EQ(TqClock(0).Speed(), 1e-3);
    EXPECT_DOUBLE_EQ(TqClock(-4).Speed(), 1e-3);
    EXPECT_DOUBLE_EQ(TqClock(std::numeric_limits<double>::quiet_NaN()).Speed(), 1.0);
}
