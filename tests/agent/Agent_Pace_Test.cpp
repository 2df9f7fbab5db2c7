// orv-agent's pace: each packet timed from its first chunk to its last on a stopped clock, and the
// command the agent then sends the customer.

#include "tools/agent/Agent_Pace.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Packet {
    int chunks;
    int64_t ms;  // from the first chunk to the last
    std::string command;
    int pace;  // chunks a tick afterwards
};

struct Case {
    const char* what;
    std::vector<Packet> packets;
};

TEST(Agent_Pace_Test, FollowsHowFastThePacketsArrive)
{
    // At the starting pace of 8 a packet of 64 chunks takes 7 ticks (140 ms) to send: on time up
    // to 230 ms, late beyond 320 ms.
    const std::vector<Case> cases{
        {"as fast as sent: doubled up to the cap",
         {{64, 140, "Chunks=16", 16}, {64, 60, "Chunks=32", 32}, {64, 20, "", 32}, {200, 120, "", 32}}},
        {"within the first burst: nothing to learn", {{8, 0, "", 8}, {5, 900, "", 8}}},
        {"between on time and late: kept", {{64, 231, "", 8}, {64, 320, "", 8}, {64, 230, "Chunks=16", 16}}},
        {"late: halved down to one chunk a tick, never below",
         {{64, 321, "StreamSlower", 4}, {64, 700, "StreamSlower", 2}, {64, 1300, "StreamSlower", 1},
          {64, 5000, "", 1}}},
        {"on time again after a lag: raised again", {{64, 400, "StreamSlower", 4}, {64, 300, "Chunks=8", 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TqClock clock{TqClock::Stopped};
        Agent_Pace pace(clock);
        EXPECT_EQ(pace.Start(), "Chunks=8");
        for (const Packet& packet : c.packets) {
            // The time between packets does not count.
            clock.Advance_Ms(1000);
            pace.First_Chunk();
            clock.Advance_Ms(packet.ms);
            EXPECT_EQ(pace.Packet_Received(packet.chunks), packet.command) << packet.chunks << " in " << packet.ms;
            EXPECT_EQ(pace.Chunks(), packet.pace);
        }
    }
}

}  // namespace
