// The stored form of the compressed stream: its bytes for a short content, and DeCompress of a
// content that spans several blocks, assembled from a source that hands out pieces.

#include "net/Stored_Stream.h"
#include "net/TqMemoryStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Stored_Of(const std::string& content)
{
    const int64_t size = Stored_Stream::Size_For(int64_t(content.size()));
    std::vector<uint8_t> out(static_cast<size_t>(size));
    Stored_Stream stream(out.data(), int64_t(content.size()), [&](int64_t from, uint8_t* to, size_t count) {
        std::memcpy(to, content.data() + from, count);
        return true;
    });
    // In steps, as a sender asks for its slices.
    for (int64_t until = 1; stream.Written() < size; until += 100000) {
        EXPECT_TRUE(stream.Write_Until(until));
        EXPECT_GE(stream.Written(), std::min(until, size));
    }
    EXPECT_EQ(stream.Written(), size);
    return out;
}

TEST(Stored_Stream, ShortContentGivesTheKnownBytes)
{
    // zlib head, one final stored block of 3 bytes, Adler-32 of "abc" big-endian, size, magic.
    const std::vector<uint8_t> expected{0x78, 0x01, 0x01, 0x03, 0x00, 0xFC, 0xFF, 'a',  'b',  'c',  0x02, 0x4D,
                                        0x01, 0x27, 0x03, 0x00, 0x00, 0x00, 0xEF, 0xCD, 0xAB, 0x89};
    EXPECT_EQ(Stored_Of("abc"), expected);
}

TEST(Stored_Stream, ManyBlocksInflateToTheContentAndAFailingSourceFails)
{
    std::string content(200000, '\0');  // four blocks, the last one short
    std::mt19937 random(7);
    for (char& c : content)
        c = char(random());
    const std::vector<uint8_t> stored = Stored_Of(content);
    TqMemoryStream stream;
    stream.Write(stored.data(), uint32_t(stored.size()));
    ASSERT_TRUE(stream.DeCompress());
    ASSERT_EQ(stream.Size(), int64_t(content.size()));
    EXPECT_EQ(std::memcmp(stream.Memory(), content.data(), content.size()), 0);

    std::vector<uint8_t> out(stored.size());
    Stored_Stream failing(out.data(), int64_t(content.size()), [](int64_t from, uint8_t*, size_t) { return from < 65535; });
    EXPECT_TRUE(failing.Write_Until(100));
    EXPECT_FALSE(failing.Write_Until(int64_t(out.size())));
}

}  // namespace
