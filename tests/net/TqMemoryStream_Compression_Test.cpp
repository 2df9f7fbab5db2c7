// Compress and DeCompress: round trips in every size class, the trailer, and data that lies.

#include "net/TqMemoryStream.h"

#include "net/Stream_Bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// 2^20 bytes.
constexpr int64_t MiB = 1048576;

// Clear first, so the stream holds only `bytes`, with its position at the end.
void Fill(TqMemoryStream& stream, const std::vector<uint8_t>& bytes)
{
    stream.Clear();
    stream.Write(bytes.data(), uint32_t(bytes.size()));
}

std::vector<uint8_t> Random_Bytes(size_t n, unsigned seed)
{
    std::vector<uint8_t> bytes(n);
    std::mt19937_64 random(seed);
    // Each 64-bit draw fills 8 bytes; the last word is cut to what remains. For n = 9, 8 bytes
    // come from one draw and 1 byte from the next.
    for (size_t i = 0; i < n; i += 8) {
        const uint64_t word = random();
        std::memcpy(bytes.data() + i, &word, std::min<size_t>(8, n - i));
    }
    return bytes;
}

// Text-like bytes that compress well.
std::vector<uint8_t> Text_Bytes(size_t n)
{
    static const char words[] = "catalog application setup support version category package ";
    std::vector<uint8_t> bytes(n);
    std::mt19937 random(3);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = uint8_t(i % 97 == 0 ? '0' + random() % 10 : words[i % (sizeof words - 1)]);
    return bytes;
}

std::vector<uint8_t> Compressed(const std::vector<uint8_t>& bytes)
{
    TqMemoryStream stream;
    Fill(stream, bytes);
    EXPECT_TRUE(stream.Compress(4));
    return Bytes_Of(stream);
}

void Expect_Round_Trip(const std::vector<uint8_t>& bytes, uint8_t level)
{
    TqMemoryStream stream;
    Fill(stream, bytes);
    ASSERT_TRUE(stream.Compress(level)) << bytes.size();
    // After Compress the position is 0 and the capacity is trimmed to the compressed size. After
    // DeCompress the capacity is exactly the original length.
    EXPECT_EQ(stream.GetPosition(), 0);
    EXPECT_EQ(stream.Capacity(), stream.GetSize());
    ASSERT_TRUE(stream.DeCompress()) << bytes.size();
    EXPECT_EQ(stream.GetPosition(), 0);
    EXPECT_EQ(stream.Capacity(), int64_t(bytes.size()));
    EXPECT_TRUE(Bytes_Of(stream) == bytes) << bytes.size();
}

TEST(Compression, RoundTripsRandomContentAcrossTheSmallClass)
{
    // Random data does not shrink: the output block (half the input) must grow, by 1 MiB at a time.
    for (size_t size : {size_t(8), size_t(9), size_t(31), size_t(4096), size_t(MiB), size_t(3 * MiB + 5)})
        Expect_Round_Trip(Random_Bytes(size, unsigned(size)), 4);
}

TEST(Compression, RoundTripsTextContentInEveryCapacityClass)
{
    for (size_t size : {size_t(100), size_t(MiB + 1), size_t(8 * MiB + 1), size_t(20 * MiB + 1)})
        Expect_Round_Trip(Text_Bytes(size), 4);
}

TEST(Compression, RoundTripsAboveThirtyMebibytes)
{
    // Above 30 MiB the first output block is 0.4 of the input and grows by 0.1 of it.
    std::vector<uint8_t> bytes(31 * MiB, uint8_t('z'));
    const std::vector<uint8_t> noise = Random_Bytes(MiB, 11);
    std::copy(noise.begin(), noise.end(), bytes.begin() + 20 * MiB);
    Expect_Round_Trip(bytes, 2);
}

TEST(Compression, LevelsOutsideTheRangeAreClamped)
{
    // Levels below and above the accepted range must still round-trip.
    for (uint8_t level : {uint8_t(0), uint8_t(1), uint8_t(9), uint8_t(200)})
        Expect_Round_Trip(Text_Bytes(5000), level);
}

TEST(Compression, ShortStreamsAreLeftAlone)
{
    TqMemoryStream stream;
    Fill(stream, {1, 2, 3, 4, 5, 6, 7});
    EXPECT_FALSE(stream.Compress(4));
    EXPECT_EQ(Bytes_Of(stream), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_FALSE(stream.DeCompress());
    EXPECT_EQ(stream.GetSize(), 7);
}

// A compressed stream, altered by a case, must fail to decompress and stay exactly as it was.
struct Lie_Case {
    const char* what;
    void (*alter)(std::vector<uint8_t>& packed);
};

// The packed stream ends with an 8-byte trailer whose first 4 bytes hold the stated size, least
// significant byte first. For example, 50001 (0xC351) becomes 51 C3 00 00.
void Set_Stated_Size(std::vector<uint8_t>& packed, uint32_t size)
{
    uint8_t* trailer = packed.data() + packed.size() - 8;
    for (int k = 0; k < 4; ++k)
        trailer[k] = uint8_t(size >> (8 * k));
}

const Lie_Case Lie_Cases[] = {
    {"wrong magic", [](std::vector<uint8_t>& p) { p.back() = 0x88; }},
    {"stated size 7", [](std::vector<uint8_t>& p) { Set_Stated_Size(p, 7); }},
    {"stated size one more", [](std::vector<uint8_t>& p) { Set_Stated_Size(p, 50001); }},
    {"stated size one less", [](std::vector<uint8_t>& p) { Set_Stated_Size(p, 49999); }},
    {"stated size above the ceiling", [](std::vector<uint8_t>& p) { Set_Stated_Size(p, 0xFFFFFFF0u); }},
    {"stated size beyond any deflate ratio", [](std::vector<uint8_t>& p) { Set_Stated_Size(p, 1500000000u); }},
    {"data cut short", [](std::vector<uint8_t>& p) { p.erase(p.end() - 40, p.end() - 8); }},
    {"damaged data", [](std::vector<uint8_t>& p) { p[p.size() / 2] ^= 0x55; p[p.size() / 2 + 1] ^= 0x0F; }},
    {"not zlib at all", [](std::vector<uint8_t>& p) { std::fill(p.begin(), p.end() - 8, uint8_t(0x41)); }},
};

TEST(Compression, DecompressDoesNotTrustTheTrailer)
{
    const std::vector<uint8_t> packed = Compressed(Random_Bytes(50000, 5));
    for (const Lie_Case& c : Lie_Cases) {
        std::vector<uint8_t> altered = packed;
        c.alter(altered);
        TqMemoryStream stream;
        Fill(stream, altered);
        // The failure must leave the stream untouched, including this position.
        stream.SetPosition(3);
        EXPECT_FALSE(stream.DeCompress()) << c.what;
        EXPECT_TRUE(Bytes_Of(stream) == altered) << c.what;
        EXPECT_EQ(stream.GetPosition(), 3) << c.what;
    }
}

TEST(Compression, TrailingBytesAfterTheZlibStreamAreTolerated)
{
    const std::vector<uint8_t> bytes = Text_Bytes(1000);
    std::vector<uint8_t> packed = Compressed(bytes);
    // Three zero bytes between the end of the zlib data and the trailer do not stop decompression.
    packed.insert(packed.end() - 8, {0, 0, 0});
    TqMemoryStream stream;
    Fill(stream, packed);
    ASSERT_TRUE(stream.DeCompress());
    EXPECT_EQ(Bytes_Of(stream), bytes);
}

}  // namespace
