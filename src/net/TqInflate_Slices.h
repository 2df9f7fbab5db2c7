#pragma once
// A compressed stream (Compress's zlib stream and trailer) inflated while its bytes arrive: each step
// inflates what has become ready since the last, so a receiver has the content soon after the last
// byte instead of starting over the whole block then. The result and its checks are DeCompress's:
// the stream must end exactly at the size its trailer states, within the same bounds.

#include "net/TqMemoryStream.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

class TqInflate_Slices {
public:
    // For a compressed stream of input_size bytes.
    explicit TqInflate_Slices(int64_t input_size);
    ~TqInflate_Slices();
    TqInflate_Slices(const TqInflate_Slices&) = delete;
    TqInflate_Slices& operator=(const TqInflate_Slices&) = delete;

    // Inflates the next count bytes of the stream (the trailer among them is kept aside); false once
    // the stream is damaged or inflates beyond the bounds.
    bool Advance(const uint8_t* piece, size_t count);
    // Checks that all input_size bytes came and the trailer; on success the content replaces into's.
    bool Finish(TqMemoryStream& into);
    int64_t Fed() const { return fed_; }

private:
    struct Zlib_State;

    std::unique_ptr<Zlib_State> zlib_;
    TqMemoryStream output_;
    int64_t input_size_;
    int64_t max_output_;
    int64_t fed_ = 0;
    std::array<uint8_t, TqMemoryStream::Compressed_Trailer_Size> trailer_{};
    bool ended_ = false;
    bool failed_ = false;
};
