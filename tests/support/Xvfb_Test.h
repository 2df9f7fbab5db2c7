#pragma once
// A test fixture with its own X display: Xvfb started for the test, $DISPLAY pointing at it while the
// test runs. The test is skipped, with the reason, only when Xvfb is not installed.

#include "support/Env_Scope.h"
#include "support/Xvfb_Server.h"

#include <gtest/gtest.h>

#include <optional>

class Xvfb_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!Xvfb_Server::Installed())
            GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs the package xvfb)";
        x.emplace();
        ASSERT_TRUE(x->Running());
        env.Set("DISPLAY", x->Display());
    }

    std::optional<Xvfb_Server> x;
    Env_Scope env;
};
