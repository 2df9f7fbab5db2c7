// The frame deflater of the platform (ISA-L on Linux, zlib on Windows): whatever the input, its
// output is a zlib stream that inflates back to the input, also when one deflater serves frame after
// frame.

#include "app/remote/Tkvm_Deflater.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

namespace {

std::vector<uint8_t> Inflated(std::span<const uint8_t> stream, size_t size)
{
    std::vector<uint8_t> out(size + 1);
    uLongf produced = uLongf(out.size());
    EXPECT_EQ(uncompress(out.data(), &produced, stream.data(), uLong(stream.size())), Z_OK);
    out.resize(produced);
    return out;
}

// Bytes that do not compress: a fixed linear congruential sequence.
std::vector<uint8_t> Noise(size_t size)
{
    std::vector<uint8_t> bytes(size);
    uint32_t state = 12345;
    for (uint8_t& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = uint8_t(state >> 24);
    }
    return bytes;
}

// A partial frame's look: long black runs with a few bright tiles.
std::vector<uint8_t> Mostly_Black(size_t size)
{
    std::vector<uint8_t> bytes(size, 0);
    for (size_t i = 0; i < size; i += 4099)
        bytes[i] = uint8_t(i);
    return bytes;
}

TEST(Tkvm_Deflater, EachInputInflatesBackWhenOneDeflaterServesThemAll)
{
    const std::vector<std::vector<uint8_t>> inputs = {
        {},
        {'F', 'r', 'a', 'm', 'e'},
        Noise(300'000),
        Mostly_Black(1920 * 1080),
        {'F', 'r', 'a', 'm', 'e'},
    };
    Tkvm_Deflater deflater;
    for (size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(i);
        const std::span<const uint8_t> stream = deflater.Deflate(inputs[i]);
        ASSERT_GE(stream.size(), 2u);
        EXPECT_EQ(stream[0] & 0x0F, Z_DEFLATED);  // a zlib header, not a raw deflate stream
        EXPECT_EQ(Inflated(stream, inputs[i].size()), inputs[i]);
    }
    EXPECT_LT(deflater.Deflate(Mostly_Black(1920 * 1080)).size(), 20'000u);
}

}  // namespace
