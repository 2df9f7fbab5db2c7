#include "platform/TqLarge_Memory.h"

#include <sys/mman.h>

#include <cstdlib>

namespace {

constexpr size_t Large_Page = size_t(2) << 20;

}  // namespace

void* Large_Allocate(size_t bytes)
{
    void* block = nullptr;
    if (bytes < 2 * Large_Page) {
        block = std::malloc(bytes == 0 ? 1 : bytes);
    } else {
        // Whole large pages, aligned to one; free() takes the block back like any other.
        const size_t rounded = (bytes + Large_Page - 1) / Large_Page * Large_Page;
        block = std::aligned_alloc(Large_Page, rounded);
        if (block)
            madvise(block, rounded, MADV_HUGEPAGE);
    }
    if (!block)
        throw std::bad_alloc();
    return block;
}

void Large_Free(void* block) noexcept
{
    std::free(block);
}
