#include "app/remote/Tkvm_Deflater.h"

#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <vector>

// ISA-L deflates a busy screen in about half of libdeflate's fastest time, and runs through the black
// tiles of a partial frame several times quicker than zlib's fastest level, into ordinary zlib
// streams of about the same size.
struct Tkvm_Deflater_State {
    isal_zstream stream{};
    std::vector<uint8_t> level_buffer = std::vector<uint8_t>(ISAL_DEF_LVL1_DEFAULT);
    std::vector<uint8_t> output;
};

Tkvm_Deflater::Tkvm_Deflater() : state_(std::make_unique<Tkvm_Deflater_State>()) {}

Tkvm_Deflater::~Tkvm_Deflater() = default;

std::span<const uint8_t> Tkvm_Deflater::Deflate(std::span<const uint8_t> input)
{
    // Room for an input that does not compress: stored blocks add a few bytes to each 64 KiB.
    state_->output.resize(compressBound(uLong(input.size())) + 1024);
    isal_zstream& stream = state_->stream;
    isal_deflate_init(&stream);
    stream.level = 1;
    stream.level_buf = state_->level_buffer.data();
    stream.level_buf_size = uint32_t(state_->level_buffer.size());
    stream.gzip_flag = IGZIP_ZLIB;
    stream.end_of_stream = 1;
    stream.next_in = const_cast<uint8_t*>(input.data());
    stream.avail_in = uint32_t(input.size());
    stream.next_out = state_->output.data();
    stream.avail_out = uint32_t(state_->output.size());
    const bool done = isal_deflate(&stream) == COMP_OK && stream.internal_state.state == ZSTATE_END;
    return done ? std::span<const uint8_t>(state_->output.data(), stream.total_out) : std::span<const uint8_t>();
}
