/*
 * Compresses one frame per call into a complete zlib stream, reusing one deflate stream and one
 * output buffer across calls. The first call initialises the stream and later calls reset it, and
 * each result points into the shared buffer.
 */
#include "app/remote/Tkvm_Deflater.h"

#include <zlib.h>

#include <cstdint>
#include <vector>

// zlib's fastest level; the stream is made once and reset for each frame.
struct Tkvm_Deflater_State {
    z_stream stream{};
    // False until deflateInit2 succeeds; deflateEnd and deflateReset run only once it is true.
    bool ready = false;
    // Holds the last frame's bytes, so the span Deflate returns stays valid only until the next
    // call.
    std::vector<uint8_t> output;

    ~Tkvm_Deflater_State()
    {
        if (ready)
            deflateEnd(&stream);
    }
};

Tkvm_Deflater::Tkvm_Deflater() : state_(std::make_unique<Tkvm_Deflater_State>()) {}

Tkvm_Deflater::~Tkvm_Deflater() = default;

std::span<const uint8_t> Tkvm_Deflater::Deflate(std::span<const uint8_t> input)
{
    z_stream& stream = state_->stream;
    // A failed init leaves ready false, so the next call tries again.
    if (!state_->ready)
        state_->ready = deflateInit2(&stream, 1, Z_DEFLATED, MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    else if (deflateReset(&stream) != Z_OK)
        return {};
    // zlib counts in 32 bits on Windows.
    if (!state_->ready || input.size() > UINT32_MAX)
        return {};
    // deflateBound is large enough to take the whole input in one Z_FINISH call, so a single
    // deflate call ends the stream.
    state_->output.resize(deflateBound(&stream, uLong(input.size())));
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = uInt(input.size());
    stream.next_out = state_->output.data();
    stream.avail_out = uInt(state_->output.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
        return {};
    // total_out counts from zero after the reset, so it is this frame's length alone.
    return {state_->output.data(), size_t(stream.total_out)};
}
