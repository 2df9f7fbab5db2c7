#include "tools/agent/Agent_Pace.h"

#include <algorithm>

std::string Agent_Pace::Start()
{
    chunks_ = First_Chunks;
    return "Chunks=" + std::to_string(chunks_);
}

std::string Agent_Pace::Packet_Received(int chunks)
{
    // The customer sends the first burst at once, then one burst each tick.
    const int64_t ticks = (chunks - 1) / chunks_;
    if (ticks <= 0)
        return {};
    const int64_t elapsed_ms = clock_.Now_Ms() - first_chunk_ms_;
    const int64_t expected_ms = ticks * Tick_Ms;
    // Below one chunk a tick "StreamSlower" would lengthen the tick for good: the original pace
    // is the floor.
    if (elapsed_ms > 2 * expected_ms + 2 * Tick_Ms && chunks_ > 1) {
        chunks_ /= 2;
        return "StreamSlower";
    }
    if (elapsed_ms <= expected_ms + expected_ms / 2 + Tick_Ms && chunks_ < Max_Chunks) {
        chunks_ = std::min(Max_Chunks, chunks_ * 2);
        return "Chunks=" + std::to_string(chunks_);
    }
    return {};
}
