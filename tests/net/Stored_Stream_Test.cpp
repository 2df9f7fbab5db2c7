// The stored form of the compressed stream: its bytes for a short content, and DeCompress of a
// content that spans several blocks, assembled from a source that hands out pieces.

#include "net/Stored_Stream.h"
#include "net/TqMemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Stored_Of(const std::string& content)
{
    std::vector<uint8_t> out(size_t(Stored_Stream_Size(int64_t(content.size()))));
    EXPECT_TRUE(Write_Stored_Stream(out.data(), int64_t(content.size()), [&](int64_t from, uint8_t* to, size_t count) {
        std::memcpy(to, content.data() + from, count);
        return true;
    }));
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
    EXPECT_FALSE(Write_Stored_Stream(out.data(), int64_t(content.size()),
                                     [](int64_t from, uint8_t*, size_t) { return from < 65535; }));
}

}  // namespace
