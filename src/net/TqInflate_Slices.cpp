/*
 * Inflates a stream in Compress's format while its pieces arrive. Advance splits each piece: the
 * part inside the zlib stream goes to inflate, and the part inside the final 8 bytes is copied
 * into trailer_. The output grows in 4 MiB steps inside output_, up to a ceiling set by the input
 * size. Finish is called after the last piece. It requires that all input arrived, that zlib
 * reached the stream's end, and that the trailer's magic and size match the bytes produced. It
 * then hands the block over by swapping.
 */
#include "net/TqInflate_Slices.h"

#include "net/Little_Endian.h"
#include "platform/Log.h"

#include <algorithm>
#include <zlib.h>

namespace {

constexpr int64_t Trailer_Size = TqMemoryStream::Compressed_Trailer_Size;
// Deflate cannot expand data more than 1032-fold.
constexpr int64_t Max_Inflate_Ratio = 1032;
// Room added to the output whenever inflate has filled it.
constexpr int64_t Output_Step = int64_t(4) << 20;

}  // namespace

// Keeps zlib behind a pointer so the header needs no zlib include. open records whether
// inflateInit succeeded, and the destructor calls inflateEnd only in that case.
struct TqInflate_Slices::Zlib_State {
    z_stream stream{};
    bool open = false;
};

// For 108 input bytes, 100 are zlib data, so at most 100 × 1032 = 103200 bytes may come out; the
// ceiling is capped at Max_Size.
TqInflate_Slices::TqInflate_Slices(int64_t input_size)
    : zlib_(std::make_unique<Zlib_State>()), input_size_(input_size),
      max_output_(std::min(TqMemoryStream::Max_Size, std::max<int64_t>(0, input_size - Trailer_Size) * Max_Inflate_Ratio))
{
    zlib_->open = inflateInit(&zlib_->stream) == Z_OK;
    // An input shorter than two trailers (16 bytes) fails at once, and every later Advance returns
    // false.
    failed_ = !zlib_->open || input_size < 2 * Trailer_Size;
}

TqInflate_Slices::~TqInflate_Slices()
{
    if (zlib_->open)
        inflateEnd(&zlib_->stream);
}

bool TqInflate_Slices::Advance(const uint8_t* piece, size_t count)
{
    // Bytes beyond input_size are ignored.
    count = size_t(std::min<int64_t>(int64_t(count), input_size_ - fed_));
    // The trailer is not part of the zlib stream.
    const int64_t stream_end = input_size_ - Trailer_Size;
    // Example with input_size 20 (stream_end 12): a 10-byte piece after fed_ 6 copies piece[6..9]
    // to trailer_[0..3] and hands only the first 6 bytes to inflate.
    for (size_t k = size_t(std::max<int64_t>(0, stream_end - fed_)); k < count; ++k)
        trailer_[size_t(fed_ + int64_t(k) - stream_end)] = piece[k];
    const size_t inflated = size_t(std::clamp<int64_t>(stream_end - fed_, 0, int64_t(count)));
    fed_ += int64_t(count);
    z_stream& zs = zlib_->stream;
    zs.next_in = const_cast<uint8_t*>(piece);
    zs.avail_in = uInt(inflated);
    while (!failed_ && !ended_ && zs.avail_in > 0) {
        const int64_t produced = int64_t(zs.total_out);
        // When the output is full it grows by Output_Step, up to max_output_. Data that cannot
        // grow the output, because the ceiling is reached or the allocation failed, counts as
        // damaged.
        if (produced == output_.Size()) {
            const int64_t grown = std::min(max_output_, produced + Output_Step);
            output_.SetSize(grown);
            if (grown == produced || output_.Size() != grown) {
                failed_ = true;
                break;
            }
        }
        zs.next_out = output_.Memory() + produced;
        zs.avail_out = uInt(output_.Size() - produced);
        const int result = inflate(&zs, Z_NO_FLUSH);
        // Z_BUF_ERROR is not fatal, because the loop grows the output and calls inflate again.
        // After Z_STREAM_END, any input left in the piece is not inflated.
        ended_ = result == Z_STREAM_END;
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
            Write_Log_Ansi(std::string("DeCompress: ") + zError(result));
            failed_ = true;
        }
    }
    return !failed_;
}

bool TqInflate_Slices::Finish(TqMemoryStream& into)
{
    if (failed_ || !ended_ || fed_ != input_size_)
        return false;
    // The trailer's first 4 bytes hold the content size. It must equal the bytes inflated, and
    // sizes of 7 or less are refused.
    const int64_t size = Load_LE32(trailer_.data());
    // A stream that inflates to another size than its trailer states is damaged, as for DeCompress.
    if (Load_LE32(trailer_.data() + 4) != TqMemoryStream::Compressed_Trailer_Magic || size <= 7 ||
        int64_t(zlib_->stream.total_out) != size)
        return false;
    // Trims output_ from its step-rounded length to the content. The swap gives the block to into
    // uncopied, and into's old content goes to output_, which is freed with this object.
    output_.SetSize(size);
    output_.SetPosition(0);
    into.Swap_Content(output_);
    return true;
}
