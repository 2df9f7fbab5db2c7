// A termination signal reaches the main thread as a call, once: the handlers of before are back after
// it, and a signal the process was started to ignore stays ignored.

#include "platform/os/TqTermination_Signals.h"
#include "support/Message_Pump.h"

#include <gtest/gtest.h>

#include <signal.h>

namespace {

void (*Handler_Of(int number))(int)
{
    struct sigaction now {};
    sigaction(number, nullptr, &now);
    return now.sa_handler;
}

TEST(TqTermination_Signals, EachSignalBecomesOneCallOnTheMainThread)
{
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(number);
        const auto before = Handler_Of(number);
        int got = 0;
        TqTermination_Signals signals([&got](int signal) { got = signal; });
        ASSERT_TRUE(signals.Watching());
        EXPECT_NE(Handler_Of(number), before);
        raise(number);
        EXPECT_TRUE(Pump_Until([&got] { return got != 0; }));
        EXPECT_EQ(got, number);
        // The first signal gave the handlers back: a second one would do what it did before.
        EXPECT_EQ(Handler_Of(number), before);
    }
}

TEST(TqTermination_Signals, AnIgnoredSignalStaysIgnoredAndTheHandlersComeBackAtTheEnd)
{
    const auto hangup = signal(SIGHUP, SIG_IGN);
    const auto terminate = Handler_Of(SIGTERM);
    {
        TqTermination_Signals signals([](int) {});
        EXPECT_EQ(Handler_Of(SIGHUP), SIG_IGN);
        EXPECT_NE(Handler_Of(SIGTERM), terminate);
    }
    EXPECT_EQ(Handler_Of(SIGTERM), terminate);
    signal(SIGHUP, hangup);
}

}  // namespace
