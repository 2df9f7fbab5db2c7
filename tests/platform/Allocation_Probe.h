#pragma once
// Watches the size of every allocation made through operator new while a probe lives, so that a test
// can show that decoding a hostile file never asked for a large block.

#include <cstddef>

class Allocation_Probe {
public:
    Allocation_Probe();
    ~Allocation_Probe();
    Allocation_Probe(const Allocation_Probe&) = delete;
    Allocation_Probe& operator=(const Allocation_Probe&) = delete;

    // The largest single allocation since the probe was made.
    size_t Largest() const;
};
