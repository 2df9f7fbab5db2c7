#include "platform/Date_Time.h"
#include "platform/TqClock.h"

#include <gtest/gtest.h>

#include <chrono>

TEST(TqClock, TheSystemClockIsTheRealUtcClock)
{
    TDateTime before = Now_UTC();
    TDateTime now = TqClock::System().Now_UTC();
    EXPECT_GE(now, before);
    EXPECT_LT(now - before, 1.0 / 24);
    EXPECT_EQ(TqClock::System().Real_Ms(50), 50);
}

TEST(TqClock, AFastClockPlaysSecondsOutInMilliseconds)
{
    TqClock clock(1000);
    auto start = std::chrono::steady_clock::now();
    int64_t clock_start = clock.Now_Ms();
    clock.Sleep_Ms(20000);  // twenty seconds of this clock
    int64_t clock_passed = clock.Now_Ms() - clock_start;
    auto real_passed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(clock_passed, 20000);
    EXPECT_LT(real_passed, std::chrono::seconds(5));
    EXPECT_EQ(clock.Real_Ms(20000), 20);
    EXPECT_EQ(clock.Real_Ms(1), 1);  // never zero for a real wait
    EXPECT_EQ(clock.Real_Ms(0), 0);
}

TEST(TqClock, AdvancingMovesBothTheDateTimeAndTheMilliseconds)
{
    TqClock clock;
    TDateTime before = clock.Now_UTC();
    int64_t ms_before = clock.Now_Ms();
    clock.Advance_Ms(10 * 1000);
    clock.Advance_Ms(-5000);  // the clock never goes back
    EXPECT_GE(clock.Now_Ms() - ms_before, 10000);
    EXPECT_NEAR((clock.Now_UTC() - before) * 86400.0, 10.0, 1.0);
}

TEST(TqClock, NonsenseSpeedsAreMadeSafe)
{
    EXPECT_DOUBLE_EQ(TqClock(0).Speed(), 1e-3);
    EXPECT_DOUBLE_EQ(TqClock(-4).Speed(), 1e-3);
    EXPECT_DOUBLE_EQ(TqClock(std::numeric_limits<double>::quiet_NaN()).Speed(), 1.0);
}
