#include "Allocation_Probe.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> watching{false};
std::atomic<size_t> largest{0};

}  // namespace

Allocation_Probe::Allocation_Probe()
{
    largest = 0;
    watching = true;
}

Allocation_Probe::~Allocation_Probe() { watching = false; }

size_t Allocation_Probe::Largest() const { return largest; }

// The program's operator new: malloc, noting the size while a probe watches.
void* operator new(size_t size)
{
    if (watching) {
        size_t seen = largest;
        while (size > seen && !largest.compare_exchange_weak(seen, size)) {
        }
    }
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept { std::free(block); }

void operator delete(void* block, size_t) noexcept { std::free(block); }
