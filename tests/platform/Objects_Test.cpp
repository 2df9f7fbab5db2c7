/*
 * Checks that Free_And_NIL empties a unique_ptr before the object is destroyed, logs a
 * destructor's exception instead of passing it on, and accepts an empty pointer. Also checks that
 * the busy flag helpers and TqBusy_Hold give the flag to one holder at a time.
 */
#include "platform/Busy_Flag.h"
#include "platform/Free_And_Nil.h"
#include "support/Log_Capture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

struct Throwing_Object;
// Set by the test so that the destructor can see, while it runs, whether the pointer is already
// empty.
std::unique_ptr<Throwing_Object>* watched = nullptr;
bool reference_was_clear = false;

struct Throwing_Object {
    // noexcept(false) lets the throw reach Free_And_NIL instead of ending the program.
    ~Throwing_Object() noexcept(false)
    {
        reference_was_clear = watched && !*watched;
        throw std::runtime_error("boom");
    }
};

struct Counted_Object {
    explicit Counted_Object(int& count) : count_(count) {}
    ~Counted_Object() { ++count_; }
    int& count_;
};

}  // namespace

TEST(FreeAndNil, ClearsTheReferenceFirstAndLogsFailures)
{
    Log_Capture log;
    std::unique_ptr<Throwing_Object> object(new Throwing_Object);
    watched = &object;
    EXPECT_NO_THROW(Free_And_NIL(object));
    watched = nullptr;
    EXPECT_TRUE(reference_was_clear);
    EXPECT_EQ(object, nullptr);
    EXPECT_TRUE(log.Holds(" UTC:  Execption on Free_And_NIL: boom\r\n"));

    int freed = 0;
    auto counted = std::make_unique<Counted_Object>(freed);
    Free_And_NIL(counted);
    Free_And_NIL(counted);  // an empty reference is fine
    EXPECT_EQ(freed, 1);
}

TEST(BusyFlag, TakeWaitAndRelease)
{
    std::atomic<bool> flag{false};
    EXPECT_TRUE(Take_Busy_Flag(flag, 0));
    EXPECT_FALSE(Take_Busy_Flag(flag, 0));  // held: one 5 ms step, then give up
    // Even a 12 ms wait fails while the flag is held.
    EXPECT_FALSE(Take_Busy_Flag(flag, 12));
    Release_Busy_Flag(flag);
    {
        TqBusy_Hold hold(flag, 10);
        EXPECT_TRUE(hold.Taken());
        TqBusy_Hold second(flag, 0);
        EXPECT_FALSE(second.Taken());
    }
    EXPECT_FALSE(flag.load());  // only the holder that took it released it
}
