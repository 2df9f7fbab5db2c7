/*
 * Keeps the stream's bytes in one malloc'd block, with FSize and FPosition inside it and a
 * capacity set by Capacity_For from the size alone. SetSize allocates, grows, shrinks and frees
 * the block; Write_Slow, Load_From_File and the destructor all go through it. Realloc_Block
 * changes the capacity for SetSize and Reduce_Spare_Allocation. Each allocating path clears
 * Last_Allocation_Had_Errors when it starts and sets it on failure, and
 * Protected_Memory_Block_Flag makes each of them refuse. Files are read and written through
 * TqFileStream in chunks of at most 1 GiB, since one call takes a 32-bit count.
 */
#include "net/TqMemoryStream.h"

#include "net/TqFileStream.h"
#include "platform/Files.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// A request above Max_Size leaves a zeroed stream of this size in place of the content, with the
// error flag set.
constexpr int64_t Overflow_Fallback_Size = 1048576;
// Largest single read or write handed to a file.
constexpr int64_t File_Chunk = 1 << 30;

}  // namespace

TqMemoryStream::~TqMemoryStream()
{
    // Clears the flag first; otherwise SetSize(0) would refuse to free a protected block.
    Protected_Memory_Block_Flag = false;
    SetSize(0);
}

void TqMemoryStream::SetPosition(int64_t position)
{
    FPosition = std::clamp<int64_t>(position, 0, FSize);
}

void TqMemoryStream::Free_Block()
{
    std::free(Memory_Ptr);
    Memory_Ptr = nullptr;
    FPosition = 0;
    FSize = 0;
    Memory_Capacity = 0;
}

void TqMemoryStream::Install_Block(uint8_t* block, int64_t size)
{
    std::free(Memory_Ptr);
    Memory_Ptr = block;
    FSize = size;
    Memory_Capacity = size;
    FPosition = 0;
}

void TqMemoryStream::SetSize(int64_t size)
{
    Last_Allocation_Had_Errors = false;
    // A protected block is left untouched; only the error flag reports the refusal.
    if (Protected_Memory_Block_Flag) {
        Last_Allocation_Had_Errors = true;
        return;
    }
    bool overflow = false;
    // The old content is freed, so the fallback block is allocated fresh. The overflow still
    // counts as an error at the end even when that allocation succeeds.
    if (size > Max_Size) {
        Write_Log_Ansi("SetSize failed to allocate " + std::to_string(size) + " Bytes.");
        Free_Block();
        size = Overflow_Fallback_Size;
        overflow = true;
    }
    size = std::max<int64_t>(size, 0);
    // For example, 3 MiB needs 8 MiB of capacity and 50 MiB needs 80 MiB.
    const int64_t capacity = Capacity_For(size);
    if (size == 0) {
        Free_Block();
    } else if (!Memory_Ptr) {
        // Zeroed after an overflow, so the fallback content never shows stale heap bytes.
        void* block = overflow ? std::calloc(size_t(capacity), 1) : std::malloc(size_t(capacity));
        if (!block) {
            Write_Log_Ansi("SetSize failed to allocate " + std::to_string(capacity) + " Bytes.");
            Free_Block();
            Last_Allocation_Had_Errors = true;
            return;
        }
        Memory_Ptr = static_cast<uint8_t*>(block);
        FPosition = 0;
        FSize = size;
        Memory_Capacity = capacity;
    } else if (capacity != Memory_Capacity) {
        // If the reallocation fails, Realloc_Block frees the block, and the stream becomes empty
        // with capacity 0.
        const bool ok = Realloc_Block(true, capacity);
        Memory_Capacity = ok ? capacity : 0;
        FSize = ok ? size : 0;
        FPosition = std::min(FPosition, FSize);
    } else {
        // The size stays within its capacity step, so only FSize moves, for instance from 2 MiB to
        // 5 MiB inside the 8 MiB step.
        FSize = size;
        FPosition = std::min(FPosition, FSize);
    }
    // Keeps a reallocation failure recorded above and adds the overflow.
    Last_Allocation_Had_Errors = Last_Allocation_Had_Errors || overflow;
}

bool TqMemoryStream::Realloc_Block(bool free_on_failure, int64_t count)
{
    Last_Allocation_Had_Errors = false;
    if (count <= 0 || !Memory_Ptr || Protected_Memory_Block_Flag) {
        Last_Allocation_Had_Errors = true;
        return false;
    }
    void* block = std::realloc(Memory_Ptr, size_t(count));
    if (!block) {
        if (free_on_failure) {
            std::free(Memory_Ptr);
            Memory_Ptr = nullptr;
        }
        Last_Allocation_Had_Errors = true;
        Write_Log_Ansi("ReallocMemory failed to allocate " + std::to_string(count) + " Bytes.");
        return false;
    }
    Memory_Ptr = static_cast<uint8_t*>(block);
    return true;
}

uint32_t TqMemoryStream::Write_Slow(const void* buffer, uint32_t count)
{
    SetSize(FPosition + count);
    // SetSize may have failed or fallen back to 1 MiB. In that case nothing is copied and 0 is
    // returned.
    if (Last_Allocation_Had_Errors || FSize - FPosition < int64_t(count))
        return 0;
    std::memcpy(Memory_Ptr + FPosition, buffer, count);
    FPosition += count;
    return count;
}

void TqMemoryStream::Reduce_Spare_Allocation()
{
    Last_Allocation_Had_Errors = false;
    if (FSize <= 0 || !Memory_Ptr || Protected_Memory_Block_Flag) {
        Last_Allocation_Had_Errors = true;
        return;
    }
    // On failure Realloc_Block has freed the block, so the stream becomes empty.
    if (Realloc_Block(true, FSize)) {
        Memory_Capacity = FSize;
    } else {
        Memory_Capacity = 0;
        FSize = 0;
    }
    FPosition = 0;
}

std::u16string TqMemoryStream::Copy_All_Content_Into_WideString() const
{
    try {
        // Takes whole 2-byte units in memory order: 5 bytes give 2 characters.
        std::u16string text(size_t(FSize / 2), u'\0');
        if (!text.empty())
            std::memcpy(text.data(), Memory_Ptr, text.size() * 2);
        return text;
    } catch (...) {
        return {};
    }
}

bool TqMemoryStream::Load_From_File(const std::u16string& file_name, bool access_locked_file)
{
    // Mode 3 lets a file that others are writing still be read; mode 0 does not.
    if (Protected_Memory_Block_Flag || !File_Exists(file_name, 3))
        return false;
    std::unique_ptr<TqFileStream> file;
    if (!OpenFileStream(file_name, access_locked_file ? 3 : 0, file))
        return false;
    const int64_t size = file->GetSize();
    Clear();
    SetSize(size);
    if (Last_Allocation_Had_Errors)
        return false;
    int64_t done = 0;
    // If the file yields fewer bytes than its size, the stream keeps what was read and the result
    // is false.
    while (done < size) {
        const uint32_t got = file->Read(Memory_Ptr + done, uint32_t(std::min(size - done, File_Chunk)));
        if (got == 0)
            break;
        done += got;
    }
    SetSize(done);
    FPosition = 0;
    return done == size;
}

bool TqMemoryStream::Save_To_File(const std::u16string& file_name, bool reset_after_save)
{
    if (file_name.empty())
        return false;
    bool saved = false;
    {
        std::unique_ptr<TqFileStream> file;
        // Mode 2 replaces the file. Success means the file ends exactly FSize bytes long, and the
        // inner scope closes it before the stream is cleared.
        if (OpenFileStream(file_name, 2, file)) {
            int64_t done = 0;
            while (done < FSize) {
                const uint32_t put = file->Write(Memory_Ptr + done, uint32_t(std::min(FSize - done, File_Chunk)));
                if (put == 0)
                    break;
                done += put;
            }
            saved = file->GetSize() == FSize;
        }
    }
    if (saved && reset_after_save)
        Clear();
    else
        FPosition = 0;
    return saved;
}

int64_t TqMemoryStream::Copy_From_MS(TqMemoryStream& source, int64_t count)
{
    // A stream copied onto itself could reallocate the very block it reads from.
    if (&source == this)
        return -1;
    // A count of 0 or less copies the whole source from its start. Otherwise the count is capped
    // at the bytes after the source's position: size 10, position 4 and count 8 copy 6.
    if (count <= 0) {
        source.FPosition = 0;
        count = source.FSize;
    } else {
        count = std::min(count, source.FSize - source.FPosition);
    }
    if (count <= 0)
        return 0;
    // Returns the bytes Write accepted, which is 0 when this stream could not grow.
    const uint32_t written = Write(source.Memory_Ptr + source.FPosition, uint32_t(count));
    source.FPosition += count;
    return written;
}
