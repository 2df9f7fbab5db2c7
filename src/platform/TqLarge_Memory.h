#pragma once
// Memory for large blocks: the cell arrays of big tables and the entries of a sort. A block of
// several megabytes is asked for in a way that lets the system back it with large pages, because
// reaching a million scattered rows through small pages costs more than the work done on them.
// Smaller blocks come from the ordinary heap.

#include <cstddef>
#include <new>
#include <vector>

// Throws std::bad_alloc when the memory cannot be had. Aligned to at least 16 bytes.
void* Large_Allocate(size_t bytes);
void Large_Free(void* block) noexcept;

template <class T>
struct TqLarge_Allocator {
    using value_type = T;

    TqLarge_Allocator() = default;
    template <class U>
    TqLarge_Allocator(const TqLarge_Allocator<U>&) noexcept
    {
    }

    T* allocate(size_t count) { return static_cast<T*>(Large_Allocate(count * sizeof(T))); }
    void deallocate(T* block, size_t) noexcept { Large_Free(block); }

    template <class U>
    bool operator==(const TqLarge_Allocator<U>&) const noexcept
    {
        return true;
    }
};

template <class T>
using TqLarge_Vector = std::vector<T, TqLarge_Allocator<T>>;

// One uninitialised block for the length of an operation.
class TqLarge_Block {
public:
    explicit TqLarge_Block(size_t bytes) : data_(static_cast<std::byte*>(Large_Allocate(bytes))), size_(bytes) {}
    ~TqLarge_Block() { Large_Free(data_); }
    TqLarge_Block(const TqLarge_Block&) = delete;
    TqLarge_Block& operator=(const TqLarge_Block&) = delete;

    std::byte* Data() const { return data_; }
    size_t Size() const { return size_; }

private:
    std::byte* data_;
    size_t size_;
};
