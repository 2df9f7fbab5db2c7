/*
 * Writes a zlib stream made only of stored deflate blocks into the caller's buffer. The two-byte
 * head is written at construction; Write_Until then adds blocks of up to 65,535 content bytes,
 * each pulled from the source and folded into a running Adler-32. After the last block it appends
 * the big-endian check and the little-endian size and magic. Written() grows a whole block at a
 * time.
 */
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

// There is always at least one block, so empty content still gets a final block of zero length;
// 100,000 bytes need 2 blocks, the second holding 34,465 bytes.
int64_t Blocks_For(int64_t size) { return std::max<int64_t>(1, (size + Block_Bytes - 1) / Block_Bytes); }

}  // namespace

int64_t Stored_Stream::Size_For(int64_t size)
{
    return int64_t(sizeof Zlib_Head) + Blocks_For(size) * Block_Head + size + Check_Bytes +
           TqMemoryStream::Compressed_Trailer_Size;
}

Stored_Stream::Stored_Stream(uint8_t* out, int64_t size, Stored_Source source)
    : out_(out), size_(size), source_(std::move(source)), blocks_(Blocks_For(size)), adler_(adler32(0, nullptr, 0))
{
    std::copy(std::begin(Zlib_Head), std::end(Zlib_Head), out_);
    written_ = sizeof Zlib_Head;
}

bool Stored_Stream::Write_Until(int64_t until)
{
    while (written_ < until && next_block_ < blocks_) {
        const int64_t from = next_block_ * Block_Bytes;
        const auto count = uint16_t(std::min(Block_Bytes, size_ - from));
        uint8_t* head = out_ + written_;
        head[0] = next_block_ + 1 == blocks_ ? 1 : 0;  // the final block's flag; type 00, stored
        head[1] = uint8_t(count);
        head[2] = uint8_t(count >> 8);
        // NLEN, the ones' complement of LEN, which inflaters check against it.
        head[3] = uint8_t(~count);
        head[4] = uint8_t(~count >> 8);
        uint8_t* data = head + Block_Head;
        // The empty final block of empty content reads nothing from the source; on failure
        // written_ stays before this block.
        if (count > 0 && !source_(from, data, count))
            return false;
        adler_ = adler32(adler_, data, count);
        written_ += Block_Head + count;
        if (++next_block_ == blocks_)
            Write_Check_And_Trailer();
    }
    return true;
}

void Stored_Stream::Write_Check_And_Trailer()
{
    uint8_t* out = out_ + written_;
    // The check value is big-endian, unlike everything after it.
    for (int shift = 24; shift >= 0; shift -= 8)
        *out++ = uint8_t(adler_ >> shift);
    Store_LE32(out, uint32_t(size_));
    Store_LE32(out + 4, TqMemoryStream::Compressed_Trailer_Magic);
    written_ += Check_Bytes + TqMemoryStream::Compressed_Trailer_Size;
}
