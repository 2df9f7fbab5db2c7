#pragma once
// A test fixture for what needs windows under Wine: it runs when scripts/wine-xvfb-run.sh gave the
// program an X display of its own (ORV_TEST_XVFB names it), and is skipped, with the reason, in the
// runs without one (the session's display is never used).

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

class Display_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* display = std::getenv("ORV_TEST_XVFB");
        const char* current = std::getenv("DISPLAY");
        if (!display || !current || std::string(display) != current)
            GTEST_SKIP() << "needs the X display of its own that scripts/wine-xvfb-run.sh gives "
                            "(the test platform_display runs these)";
    }
};
