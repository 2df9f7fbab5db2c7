// Inflating a compressed stream in the pieces it arrives in gives what DeCompress gives, and refuses
// what DeCompress refuses.

#include "net/TqInflate_Slices.h"
#include "net/TqMemoryStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// Text that deflates well, then bytes that do not, so both block kinds occur.
std::string Content()
{
    std::string content;
    for (int i = 0; content.size() < 300000; ++i)
        content += "<Row><Name>application " + std::to_string(i) + "</Name></Row>";
    std::mt19937 random(3);
    for (int i = 0; i < 200000; ++i)
        content += char(random());
    return content;
}

std::vector<uint8_t> Compressed(const std::string& content, uint8_t level)
{
    TqMemoryStream stream;
    stream.Write(content.data(), uint32_t(content.size()));
    EXPECT_TRUE(stream.Compress(level));
    return std::vector<uint8_t>(stream.Memory(), stream.Memory() + stream.Size());
}

// Feeds the stream in pieces of the given size; the inflated content, or "failed".
std::string Inflate_In_Pieces(const std::vector<uint8_t>& bytes, size_t piece)
{
    TqInflate_Slices inflate(int64_t(bytes.size()));
    for (size_t from = 0; from < bytes.size(); from += piece) {
        // Each piece from a buffer of its own, as from a receive window.
        const std::vector<uint8_t> copy(bytes.begin() + from, bytes.begin() + std::min(bytes.size(), from + piece));
        inflate.Advance(copy.data(), copy.size());
    }
    TqMemoryStream into;
    into.Write("old content", 11);
    if (!inflate.Finish(into))
        return "failed";
    return std::string(into.Memory(), into.Memory() + into.Size());
}

TEST(TqInflate_Slices, AnyPieceSizeGivesTheContent)
{
    const std::string content = Content();
    for (uint8_t level : {uint8_t(0), uint8_t(4)}) {
        const std::vector<uint8_t> bytes = Compressed(content, level);
        for (size_t piece : {size_t(5), size_t(1000), size_t(32767), bytes.size()})
            EXPECT_TRUE(Inflate_In_Pieces(bytes, piece) == content) << int(level) << " " << piece;
    }
}

TEST(TqInflate_Slices, DamagedStreamsAreRefusedLikeDeCompressRefusesThem)
{
    const std::vector<uint8_t> good = Compressed(Content(), 4);
    const auto damaged = [&good](size_t at, uint8_t mask) {
        std::vector<uint8_t> bytes = good;
        bytes[at] ^= mask;
        return bytes;
    };
    const std::vector<std::vector<uint8_t>> cases{
        damaged(good.size() / 2, 0x10),  // inside the deflated data
        damaged(good.size() - 8, 0x01),  // the trailer's size
        damaged(good.size() - 1, 0x01),  // the trailer's magic
        std::vector<uint8_t>(good.begin(), good.begin() + 12),
    };
    // A stream that stops short of its announced size.
    TqInflate_Slices short_of_size(int64_t(good.size()) + 1);
    short_of_size.Advance(good.data(), good.size());
    TqMemoryStream into;
    EXPECT_FALSE(short_of_size.Finish(into));
    for (const std::vector<uint8_t>& bytes : cases) {
        TqMemoryStream stream;
        stream.Write(bytes.data(), uint32_t(bytes.size()));
        EXPECT_FALSE(stream.DeCompress());
        EXPECT_EQ(Inflate_In_Pieces(bytes, 4096), "failed") << bytes.size();
    }
}

}  // namespace
