/*
 * Tests TqClock, whose speed sets how many clock milliseconds pass per real millisecond. System is
 * the real UTC clock at speed 1, a speed of 1000 plays twenty clock seconds in twenty real
 * milliseconds, and a Stopped clock moves only through Advance_Ms or Sleep_Ms. Real_Ms turns a
 * clock wait into a real wait, never below 1 for a positive wait.
 */
#include "platform/Date_Time.h"
#include "platform/TqClock.h"

#include <gtest/gtest.h>

#include <limits>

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
    // 1 / 1000 rounds up to one real millisecond.
    EXPECT_EQ(clock.Real_Ms(1), 1);  // never zero for a real wait
    EXPECT_EQ(clock.Real_Ms(0), 0);
}

TEST(TqClock, AStoppedClockMovesOnlyWhenAdvancedOrSleptOn)
{
    TqClock clock(TqClock::Stopped);
    const TDateTime start = clock.Now_UTC();
    EXPECT_EQ(clock.Now_Ms(), 0);
    clock.Advance_Ms(10 * 1000);
    clock.Advance_Ms(-5000);  // the clock never goes back
    EXPECT_EQ(clock.Now_Ms(), 10000);
    // TDateTime counts days, so 86400000 turns a difference into milliseconds.
    EXPECT_NEAR((clock.Now_UTC() - start) * 86400000.0, 10000.0, 1e-3);
    clock.Sleep_Ms(2500);
    EXPECT_EQ(clock.Now_Ms(), 12500);
    EXPECT_NEAR((clock.Now_UTC() - start) * 86400000.0, 12500.0, 1e-3);
    // A stopped clock waits one real millisecond for any positive wait, since its time moves only
    // by sleeping on it.
    EXPECT_EQ(clock.Real_Ms(60000), 1);
    EXPECT_EQ(clock.Real_Ms(0), 0);
    EXPECT_EQ(clock.Speed(), 0.0);
}

TEST(TqClock, NonsenseSpeedsAreMadeSafe)
{
    // Speeds of zero or below become 1e-3, and NaN falls back to real speed, 1.0.
    EXPECT_DOUBLE_EQ(TqClock(0).Speed(), 1e-3);
    EXPECT_DOUBLE_EQ(TqClock(-4).Speed(), 1e-3);
    EXPECT_DOUBLE_EQ(TqClock(std::numeric_limits<double>::quiet_NaN()).Speed(), 1.0);
}
