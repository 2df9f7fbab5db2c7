/*
 * Replaces every global operator new and delete, so that a probe can record the largest size asked
 * for while it lives. The probe's constructor zeroes the maximum and turns watching on, its
 * destructor turns it off, and Largest reads the maximum. Note raises the maximum from any thread
 * with a compare-exchange loop. Requests at ordinary alignment go straight to malloc. Larger
 * alignments get a padded block, with malloc's pointer stored just before the aligned address,
 * where the aligned deletes find it to free it.
 */
#include "Allocation_Probe.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> watching{false};
std::atomic<size_t> largest{0};

void Note(size_t size)
{
    if (!watching)
        return;
    // On failure compare_exchange_weak reloads seen, so the loop retries only while size is still
    // larger. For example, with seen at 100 and size at 300, if another thread writes 500 first,
    // seen becomes 500 and the loop ends.
    size_t seen = largest;
    while (size > seen && !largest.compare_exchange_weak(seen, size)) {
    }
}

// Every form of operator new below comes here and every form of delete frees with std::free, so no
// allocation can be made by one family and released by another (the sanitizers check that pairing).
// An over-aligned block is cut from a larger one, whose start is kept just before it.
void* Allocate(size_t size, size_t alignment) noexcept
{
    // The size is noted before zero becomes one, so a zero-byte new records 0.
    Note(size);
    if (size == 0)
        size = 1;
    if (alignment <= alignof(std::max_align_t))
        return std::malloc(size);
    // This check keeps the padded size from wrapping past SIZE_MAX.
    if (size > SIZE_MAX - alignment - sizeof(void*))
        return nullptr;
    void* whole = std::malloc(size + alignment + sizeof(void*));
    if (!whole)
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(whole) + sizeof(void*);
    // The address is rounded up to the alignment. For example, whole at 1000 with 8-byte pointers
    // and an alignment of 64 gives start 1008, block 1024, and the slot at 1016 holding 1000.
    void* block = reinterpret_cast<void*>((start + alignment - 1) / alignment * alignment);
    static_cast<void**>(block)[-1] = whole;
    return block;
}

// The alignment the default new gives; above it a delete knows the block was cut as above.
void Release(void* block, std::align_val_t align) noexcept
{
    // At ordinary alignment Allocate used plain malloc, so the block is freed directly. A null
    // block is skipped in the padded case because reading block[-1] needs a real block.
    if (size_t(align) <= alignof(std::max_align_t))
        std::free(block);
    else if (block)
        std::free(static_cast<void**>(block)[-1]);
}

void* Allocate_Or_Throw(size_t size, size_t alignment)
{
    if (void* block = Allocate(size, alignment))
        return block;
    throw std::bad_alloc();
}

}  // namespace

Allocation_Probe::Allocation_Probe()
{
    // Creating a second probe resets the maximum, and the first probe's destructor then stops
    // watching for both.
    largest = 0;
    watching = true;
}

Allocation_Probe::~Allocation_Probe() { watching = false; }

size_t Allocation_Probe::Largest() const { return largest; }

constexpr size_t Plain = alignof(std::max_align_t);

void* operator new(size_t size) { return Allocate_Or_Throw(size, Plain); }
void* operator new[](size_t size) { return Allocate_Or_Throw(size, Plain); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size, Plain); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size, Plain); }
void* operator new(size_t size, std::align_val_t align) { return Allocate_Or_Throw(size, size_t(align)); }
void* operator new[](size_t size, std::align_val_t align) { return Allocate_Or_Throw(size, size_t(align)); }
void* operator new(size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return Allocate(size, size_t(align));
}
void* operator new[](size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return Allocate(size, size_t(align));
}

// The deletes without an alignment argument pair with the forms of new that used Plain, whose
// blocks came straight from malloc.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
void operator delete[](void* block, size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t align) noexcept { Release(block, align); }
void operator delete[](void* block, std::align_val_t align) noexcept { Release(block, align); }
void operator delete(void* block, size_t, std::align_val_t align) noexcept { Release(block, align); }
void operator delete[](void* block, size_t, std::align_val_t align) noexcept { Release(block, align); }
void operator delete(void* block, std::align_val_t align, const std::nothrow_t&) noexcept { Release(block, align); }
void operator delete[](void* block, std::align_val_t align, const std::nothrow_t&) noexcept { Release(block, align); }
