#include "platform/TqLarge_Memory.h"

#include <windows.h>

#include <malloc.h>

namespace {

// Blocks from this size on come straight from VirtualAlloc, whole and page-aligned, and go back to it.
// Large pages would need the lock-memory privilege, which a user's program does not hold.
constexpr size_t Direct_Size = size_t(4) << 20;

// Each block carries its origin in front of it, so Large_Free knows where to return it.
struct alignas(16) TqBlock_Header {
    size_t Direct;
};

}  // namespace

void* Large_Allocate(size_t bytes)
{
    if (bytes > SIZE_MAX - sizeof(TqBlock_Header))
        throw std::bad_alloc();
    const size_t total = bytes + sizeof(TqBlock_Header);
    const bool direct = bytes >= Direct_Size;
    void* block = direct ? VirtualAlloc(nullptr, total, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE)
                         : _aligned_malloc(total, alignof(TqBlock_Header));
    if (!block)
        throw std::bad_alloc();
    static_cast<TqBlock_Header*>(block)->Direct = direct;
    return static_cast<TqBlock_Header*>(block) + 1;
}

void Large_Free(void* block) noexcept
{
    if (!block)
        return;
    TqBlock_Header* header = static_cast<TqBlock_Header*>(block) - 1;
    if (header->Direct)
        VirtualFree(header, 0, MEM_RELEASE);
    else
        _aligned_free(header);
}
