#pragma once
// How fast orv-agent asks the customer to send a large packet: chunks per tick of the customer's
// timer. The pace goes up while a packet's chunks arrive as fast as the pace sends them, and down
// ("StreamSlower") while they arrive late, that is while this side's receiving lags.

#include <cstdint>
#include <string>

class Agent_Pace {
public:
    // The customer's cap, and the pace asked for at the start of a session.
    static constexpr int Max_Chunks = 32;
    static constexpr int First_Chunks = 8;
    static constexpr int64_t Tick_Ms = 20;

    // The command that asks for the starting pace.
    std::string Start();
    // A packet of chunks arrived, its last chunk elapsed_ms after its first: the command to send
    // ("Chunks=N", "StreamSlower"), or nothing.
    std::string Packet_Received(int chunks, int64_t elapsed_ms);
    int Chunks() const { return chunks_; }

private:
    int chunks_ = 1;
};
