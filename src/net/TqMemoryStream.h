#pragma once
// A growable block of memory used as a stream: documents are built and parsed in it, compressed and
// enciphered in place, and sent to or received from sockets straight out of its block.
//
// The block grows in large steps (1, 8, 20 MiB, then multiples of 40 MiB) computed from the size
// alone, so a stream of many megabytes costs only a few reallocations and shrinking shrinks the block.
// Read, Write and the typed helpers are inline here: a stream of a whole query response is parsed with
// millions of small reads.

#include "net/TqStream.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

class TqMemoryStream final : public TqStream {
public:
    // The largest size a memory stream may reach (1,500 MiB).
    static constexpr int64_t Max_Size = 1572864000;
    // Bytes allocated for a stream of Size bytes.
    static constexpr int64_t Capacity_For(int64_t size);
    // What Compress puts behind the zlib stream: the content's size (low 32 bits), then this magic.
    static constexpr uint32_t Compressed_Trailer_Magic = 0x89ABCDEF;
    static constexpr int64_t Compressed_Trailer_Size = 8;

    TqMemoryStream() = default;
    ~TqMemoryStream() override;

    int64_t GetPosition() override { return FPosition; }
    void SetPosition(int64_t position) override;
    int64_t GetSize() override { return FSize; }
    void SetSize(int64_t size) override;
    uint32_t Read(void* buffer, uint32_t count) override;
    uint32_t Write(const void* buffer, uint32_t count) override;

    // The block and its allocation, for code that works on the bytes directly (valid until the next
    // operation that may reallocate: SetSize, Write past the end, Compress, DeCompress, Encode, Decode).
    uint8_t* Memory() const { return Memory_Ptr; }
    int64_t Capacity() const { return Memory_Capacity; }

    // Fast typed helpers with the same results as TqStream's.
    uint8_t Read_Byte() { return Read_Value<uint8_t>(); }
    bool Write_Byte(uint8_t value) { return Write_Value(value); }
    double Read_Double() { return Read_Value<double>(); }
    bool Write_Double(double value) { return Write_Value(value); }
    Extended Read_Extended();
    bool Write_Extended(Extended value);

    // Fixed-width little-endian value: 0 when fewer than sizeof(T) bytes remain (the position then
    // moves to the end, as a short Read does).
    template <typename T>
    T Read_Value();
    template <typename T>
    bool Write_Value(const T& value);

    // Exchanges blocks, sizes, positions and flags with Other, so a block changes owner uncopied.
    void Swap_Content(TqMemoryStream& other) noexcept;
    // Trims the block to exactly the content; the position goes to 0.
    void Reduce_Spare_Allocation();
    // The content as UTF-16 (an odd last byte is ignored).
    std::u16string Copy_All_Content_Into_WideString() const;

    bool Load_From_File(const std::u16string& file_name, bool access_locked_file);
    bool Save_To_File(const std::u16string& file_name, bool reset_after_save);
    // Appends Count bytes (Count <= 0: all) from Source's block at Source's position; -1 on failure.
    int64_t Copy_From_MS(TqMemoryStream& source, int64_t count);

    // zlib (RFC 1950) with the system's 8-byte trailer: uncompressed size (low 32 bits) and 89ABCDEF.
    // Head (at most 1 MiB) bytes are left in front of the result for the caller to fill, so that a
    // frame's head and its compressed body share one block.
    bool Compress(uint8_t level = 4, int64_t head = 0);
    // Fails with the content unchanged unless the trailer is present and the data inflates to exactly
    // the size the trailer states.
    bool DeCompress();

    // Enciphers or deciphers the whole content in place (whatever the position) with a fresh cipher
    // keyed by Key (at least 16 characters); the stream must hold at least 4 bytes.
    bool Encode(const std::u16string& private_key);
    bool Decode(const std::u16string& private_key);
    bool Encode_OLD_Sapphire(const std::u16string& sapphire_key) { return Encode(sapphire_key); }
    bool Decode_OLD_Sapphire(const std::u16string& sapphire_key) { return Decode(sapphire_key); }

    // Socket input and output straight out of the block (TqMemoryStream_Socket.cpp).
    bool Read_From_Socket(int32_t& socket, uint8_t timeout, uint16_t read_bytes_limitation, bool app_pm);
    bool Write_8KB_Packet_To_Socket(int32_t& socket);
    bool Write_Everything_To_Socket(int32_t& socket, bool clear_buffer_if_sent);

    // Set by the last SetSize, Reduce_Spare_Allocation or reallocation that failed; cleared when each starts.
    bool Last_Allocation_Had_Errors = false;
    // While set the block may not be reallocated or rewritten.
    bool Protected_Memory_Block_Flag = false;
    // Kept for the owner's use.
    bool rt_Modified_Flag = false;

private:
    // Reallocates the block to Count bytes; on failure sets the error flag (and frees the block when
    // Free_On_Failure). False, with nothing changed, for a non-positive count, no block or a protected one.
    bool Realloc_Block(bool free_on_failure, int64_t count);
    void Free_Block();
    // Installs a block that replaces the content: size and capacity Size, position 0.
    void Install_Block(uint8_t* block, int64_t size);
    bool Apply_Cipher(const std::u16string& key, bool encode);
    uint32_t Write_Slow(const void* buffer, uint32_t count);

    int64_t FPosition = 0;
    int64_t FSize = 0;
    int64_t Memory_Capacity = 0;
    uint8_t* Memory_Ptr = nullptr;
};

constexpr int64_t TqMemoryStream::Capacity_For(int64_t size)
{
    constexpr int64_t MiB = 1048576;
    if (size <= 0)
        return 0;
    if (size <= MiB)
        return MiB;
    if (size <= 8 * MiB)
        return 8 * MiB;
    if (size <= 20 * MiB)
        return 20 * MiB;
    return (size + 40 * MiB - 1) / (40 * MiB) * (40 * MiB);
}

inline void TqMemoryStream::Swap_Content(TqMemoryStream& other) noexcept
{
    std::swap(FPosition, other.FPosition);
    std::swap(FSize, other.FSize);
    std::swap(Memory_Capacity, other.Memory_Capacity);
    std::swap(Memory_Ptr, other.Memory_Ptr);
    std::swap(Last_Allocation_Had_Errors, other.Last_Allocation_Had_Errors);
    std::swap(Protected_Memory_Block_Flag, other.Protected_Memory_Block_Flag);
    std::swap(rt_Modified_Flag, other.rt_Modified_Flag);
}

inline uint32_t TqMemoryStream::Read(void* buffer, uint32_t count)
{
    if (FPosition >= FSize || !buffer)
        return 0;
    const int64_t available = FSize - FPosition;
    const uint32_t n = available < int64_t(count) ? uint32_t(available) : count;
    std::memcpy(buffer, Memory_Ptr + FPosition, n);
    FPosition += n;
    return n;
}

inline uint32_t TqMemoryStream::Write(const void* buffer, uint32_t count)
{
    if (count == 0 || !buffer)
        return 0;
    const int64_t end = FPosition + count;
    if (end > FSize) {
        // Growing within the same capacity step only moves the size; anything else goes to SetSize.
        if (Protected_Memory_Block_Flag || !Memory_Ptr || Capacity_For(end) != Memory_Capacity)
            return Write_Slow(buffer, count);
        Last_Allocation_Had_Errors = false;
        FSize = end;
    }
    std::memcpy(Memory_Ptr + FPosition, buffer, count);
    FPosition = end;
    return count;
}

template <typename T>
inline T TqMemoryStream::Read_Value()
{
    static_assert(std::is_trivially_copyable_v<T>);
    T value{};
    if (FSize - FPosition >= int64_t(sizeof(T))) {
        std::memcpy(&value, Memory_Ptr + FPosition, sizeof(T));
        FPosition += sizeof(T);
    } else {
        FPosition = FSize;
    }
    return value;
}

template <typename T>
inline bool TqMemoryStream::Write_Value(const T& value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    return Write(&value, sizeof(T)) == sizeof(T);
}

inline Extended TqMemoryStream::Read_Extended()
{
    if (FSize - FPosition < int64_t(Extended_Size)) {
        FPosition = FSize;
        return 0;
    }
    const Extended value = Extended_From_Bytes(Memory_Ptr + FPosition);
    FPosition += Extended_Size;
    return value;
}

inline bool TqMemoryStream::Write_Extended(Extended value)
{
    uint8_t bytes[Extended_Size];
    Extended_To_Bytes(value, bytes);
    return Write(bytes, Extended_Size) == Extended_Size;
}
