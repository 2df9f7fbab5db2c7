// Compress and DeCompress of TqMemoryStream: zlib straight from and into the stream's block, with
// the system's trailer (uncompressed size, low 32 bits, then EF CD AB 89).

#include "net/TqMemoryStream.h"

#include "net/Little_Endian.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <zlib.h>

namespace {

constexpr uint32_t Trailer_Magic = TqMemoryStream::Compressed_Trailer_Magic;
constexpr int64_t Trailer_Size = TqMemoryStream::Compressed_Trailer_Size;
constexpr int64_t Large_Input = 31457280;  // 30 MiB
constexpr int64_t Small_Growth = 1048576;
// Deflate cannot expand data more than 1032-fold, so a trailer claiming more is false.
constexpr int64_t Max_Inflate_Ratio = 1032;

void Log_Zlib_Error(const char* operation, int code)
{
    Write_Log_Ansi(std::string(operation) + ": " + zError(code));
}

// A work block for zlib output, freed unless released.
class Work_Block {
public:
    ~Work_Block() { std::free(data_); }
    bool Resize(int64_t size)
    {
        void* grown = std::realloc(data_, size_t(size));
        if (!grown) {
            Write_Log_Ansi("ReallocMemory failed to allocate " + std::to_string(size) + " Bytes.");
            return false;
        }
        data_ = static_cast<uint8_t*>(grown);
        size_ = size;
        return true;
    }
    uint8_t* Data() const { return data_; }
    int64_t Size() const { return size_; }
    uint8_t* Release()
    {
        uint8_t* data = data_;
        data_ = nullptr;
        return data;
    }

private:
    uint8_t* data_ = nullptr;
    int64_t size_ = 0;
};

// Deflates Input into Output behind its first Head bytes; false (logged) on a zlib error or when
// Output cannot grow.
bool Deflate_Into(z_stream& zs, Work_Block& output, int64_t head, int64_t growth)
{
    // Each round adds Growth bytes of room; deflateBound caps the rounds needed.
    const int64_t max_rounds = int64_t(deflateBound(&zs, zs.avail_in)) / growth + 2;
    for (int64_t round = 0; round <= max_rounds; ++round) {
        const int result = deflate(&zs, Z_FINISH);
        if (result == Z_STREAM_END)
            return true;
        if (result < 0 && result != Z_BUF_ERROR) {
            Log_Zlib_Error("Compress", result);
            return false;
        }
        const int64_t produced = head + int64_t(zs.total_out);
        if (!output.Resize(output.Size() + growth))
            return false;
        zs.next_out = output.Data() + produced;
        zs.avail_out = uInt(output.Size() - produced);
    }
    return false;
}

}  // namespace

bool TqMemoryStream::Compress(uint8_t level, int64_t head)
{
    if (Protected_Memory_Block_Flag || FSize < Trailer_Size || head < 0 || head > Small_Growth)
        return false;
    const bool large = FSize > Large_Input;
    const int64_t initial = head + (large ? int64_t(std::nearbyint(double(FSize) * 0.4)) : FSize / 2);
    const int64_t growth = large ? int64_t(std::nearbyint(double(FSize) * 0.1)) : Small_Growth;
    Work_Block output;
    if (!output.Resize(initial))
        return false;

    z_stream zs{};
    const int init = deflateInit(&zs, std::clamp<int>(level, 0, 9));
    if (init != Z_OK) {
        Log_Zlib_Error("Compress", init);
        return false;
    }
    zs.next_in = Memory_Ptr;
    zs.avail_in = uInt(FSize);
    zs.next_out = output.Data() + head;
    zs.avail_out = uInt(output.Size() - head);
    const bool deflated = Deflate_Into(zs, output, head, growth);
    deflateEnd(&zs);
    const int64_t produced = head + int64_t(zs.total_out);
    if (!deflated || !output.Resize(produced + Trailer_Size))
        return false;
    Store_LE32(output.Data() + produced, uint32_t(FSize));
    Store_LE32(output.Data() + produced + 4, Trailer_Magic);
    Install_Block(output.Release(), produced + Trailer_Size);
    return true;
}

bool TqMemoryStream::DeCompress()
{
    if (Protected_Memory_Block_Flag || FSize < 2 * Trailer_Size)
        return false;
    const uint8_t* trailer = Memory_Ptr + FSize - Trailer_Size;
    const int64_t size = Load_LE32(trailer);
    const int64_t input = FSize - Trailer_Size;
    if (Load_LE32(trailer + 4) != Trailer_Magic || size <= 7)
        return false;
    if (size > Max_Size || size > input * Max_Inflate_Ratio)
        return false;
    Work_Block output;
    if (!output.Resize(size))
        return false;

    z_stream zs{};
    const int init = inflateInit(&zs);
    if (init != Z_OK) {
        Log_Zlib_Error("DeCompress", init);
        return false;
    }
    zs.next_in = Memory_Ptr;
    zs.avail_in = uInt(input);
    zs.next_out = output.Data();
    zs.avail_out = uInt(size);
    // One call: the output has room for exactly the stated size, so data that ends early, runs
    // longer or is damaged cannot reach Z_STREAM_END with the whole block filled.
    const int result = inflate(&zs, Z_FINISH);
    const bool exact = result == Z_STREAM_END && int64_t(zs.total_out) == size;
    inflateEnd(&zs);
    if (result < 0 && result != Z_BUF_ERROR)
        Log_Zlib_Error("DeCompress", result);
    if (!exact)
        return false;
    Install_Block(output.Release(), size);
    return true;
}
