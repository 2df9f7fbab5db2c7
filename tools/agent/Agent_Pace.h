#pragma once
// How fast orv-agent asks the customer to send a large packet: chunks per tick of the customer's
// timer. The pace goes up while a packet's chunks arrive as fast as the pace sends them, and down
// ("StreamSlower") while they arrive late, that is while this side's receiving lags. A packet is
// timed on the clock given, from its first chunk to its last.

#include "platform/TqClock.h"

#include <cstdint>
#include <string>

class Agent_Pace {
public:
    // The customer's cap, and the pace asked for at the start of a session.
    static constexpr int Max_Chunks = 32;
    static constexpr int First_Chunks = 8;
    static constexpr int64_t Tick_Ms = 20;

    explicit Agent_Pace(TqClock& clock = TqClock::System()) : clock_(clock) {}

    // The command that asks for the starting pace.
    std::string Start();
    // The first chunk of a packet arrived.
    void First_Chunk() { first_chunk_ms_ = clock_.Now_Ms(); }
    // The packet's last chunk arrived, the packet being that many chunks: the command to send
    // ("Chunks=N", "StreamSlower"), or nothing.
    std::string Packet_Received(int chunks);
    int Chunks() const { return chunks_; }

private:
    TqClock& clock_;
    int chunks_ = 1;
    int64_t first_chunk_ms_ = 0;
};
