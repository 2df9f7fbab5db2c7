#include "net/Stored_Stream.h"

#include "net/Little_Endian.h"
#include "net/TqMemoryStream.h"

#include <algorithm>
#include <zlib.h>

namespace {

// zlib's head for a 32 KiB window and no preset dictionary, with the level field of level 0.
constexpr uint8_t Zlib_Head[2] = {0x78, 0x01};
constexpr int64_t Block_Bytes = 65535;
constexpr int64_t Block_Head = 5;
constexpr int64_t Check_Bytes = 4;

int64_t Blocks_For(int64_t size) { return std::max<int64_t>(1, (size + Block_Bytes - 1) / Block_Bytes); }

}  // namespace

int64_t Stored_Stream_Size(int64_t size)
{
    return int64_t(sizeof Zlib_Head) + Blocks_For(size) * Block_Head + size + Check_Bytes +
           TqMemoryStream::Compressed_Trailer_Size;
}

bool Write_Stored_Stream(uint8_t* out, int64_t size, const Stored_Source& source)
{
    std::copy(std::begin(Zlib_Head), std::end(Zlib_Head), out);
    out += sizeof Zlib_Head;
    uLong adler = adler32(0, nullptr, 0);
    const int64_t blocks = Blocks_For(size);
    for (int64_t block = 0; block < blocks; ++block) {
        const int64_t from = block * Block_Bytes;
        const auto count = uint16_t(std::min(Block_Bytes, size - from));
        out[0] = block + 1 == blocks ? 1 : 0;  // the final block's flag; type 00, stored
        out[1] = uint8_t(count);
        out[2] = uint8_t(count >> 8);
        out[3] = uint8_t(~count);
        out[4] = uint8_t(~count >> 8);
        out += Block_Head;
        if (count > 0 && !source(from, out, count))
            return false;
        adler = adler32(adler, out, count);
        out += count;
    }
    // The check value is big-endian, unlike everything after it.
    for (int shift = 24; shift >= 0; shift -= 8)
        *out++ = uint8_t(adler >> shift);
    Store_LE32(out, uint32_t(size));
    Store_LE32(out + 4, TqMemoryStream::Compressed_Trailer_Magic);
    return true;
}
