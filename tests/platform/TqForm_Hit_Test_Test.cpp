#include "platform/os/TqForm_Hit_Test.h"

#include <gtest/gtest.h>

namespace {

TEST(TqFormHitTest, EdgesAndCornersWithinFivePixelsElseTheDefault)
{
    constexpr int Client = 1;  // the default answer the window system gave
    struct Case {
        int x, y, expected;
    } cases[] = {
        {100, 75, Client},          {6, 6, Client},   {194, 144, Client},
        {5, 100, qe_Hit_Left},      {0, 0, qe_Hit_Top_Left},
        {100, 5, qe_Hit_Top},       {195, 100, qe_Hit_Right},
        {100, 145, qe_Hit_Bottom},  {195, 145, qe_Hit_Bottom_Right},
        {5, 145, qe_Hit_Bottom_Left}, {199, 0, qe_Hit_Top_Right},
        {-3, 70, qe_Hit_Left},      {250, 70, qe_Hit_Right},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TqForm_Hit_Test(c.x, c.y, 200, 150, Client), c.expected) << c.x << "," << c.y;
    // In a client area of 8 x 8 every point is near two edges; the corners win in their order.
    EXPECT_EQ(TqForm_Hit_Test(4, 4, 8, 8, Client), qe_Hit_Bottom_Right);
}

}  // namespace
