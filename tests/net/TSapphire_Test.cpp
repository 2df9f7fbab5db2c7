// The stream cipher and the memory stream's Encode and Decode.

#include "net/TSapphire.h"

#include "net/Stream_Bytes.h"
#include "net/TqMemoryStream.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// 22 UTF-16 units. Keys of 16 units are accepted and a 15-unit key is refused.
const std::u16string Key = u"Session-Key-0123456789";

// A fixed seed gives the same bytes on every run; each byte is the low byte of one draw.
std::vector<uint8_t> Random_Bytes(size_t n, unsigned seed)
{
    std::vector<uint8_t> bytes(n);
    std::mt19937 random(seed);
    for (auto& b : bytes)
        b = uint8_t(random());
    return bytes;
}

// Encodes or decodes the whole written content in place and returns the stream's bytes. The EXPECT
// inside flags any refused key or content.
std::vector<uint8_t> Through_Stream(const std::vector<uint8_t>& bytes, const std::u16string& key, bool encode)
{
    TqMemoryStream stream;
    stream.Write(bytes.data(), uint32_t(bytes.size()));
    EXPECT_TRUE(encode ? stream.Encode(key) : stream.Decode(key));
    return Bytes_Of(stream);
}

TEST(TSapphire, DecodeRestoresEveryLength)
{
    // 31, 32 and 33 sit on either side of the 32-byte block size. 4 is the shortest content
    // accepted, since 3 bytes are refused.
    for (size_t size : {size_t(4), size_t(5), size_t(31), size_t(32), size_t(33), size_t(64), size_t(100003)}) {
        const std::vector<uint8_t> plain = Random_Bytes(size, unsigned(size) + 1);
        const std::vector<uint8_t> cipher = Through_Stream(plain, Key, true);
        EXPECT_NE(cipher, plain) << size;
        EXPECT_EQ(Through_Stream(cipher, Key, false), plain) << size;
    }
}

TEST(TSapphire, SameKeyGivesTheSameKeyStreamEveryTime)
{
    const std::vector<uint8_t> plain(200, 0);
    // Nothing random enters the key stream, so the same key and content always give the same
    // output, while one changed key character gives different output.
    EXPECT_EQ(Through_Stream(plain, Key, true), Through_Stream(plain, Key, true));
    EXPECT_NE(Through_Stream(plain, Key, true), Through_Stream(plain, u"Session-Key-0123456780", true));
}

TEST(TSapphire, KeysEqualInTheCodePageAreTheSameKey)
{
    // U+20AC (euro sign) is byte 0x80 in Windows-1252; U+0080 is not held by it and becomes "?".
    const std::vector<uint8_t> plain = Random_Bytes(64, 9);
    EXPECT_EQ(Through_Stream(plain, u"0123456789ABCDE\u20AC", true),
              Through_Stream(plain, u"0123456789ABCDE\u20AC", true));
    // The key is converted to the Windows-1252 code page first, so a character it cannot hold
    // encodes exactly like a literal '?'.
    EXPECT_EQ(Through_Stream(plain, u"0123456789ABCDE\u0100", true),
              Through_Stream(plain, u"0123456789ABCDE?", true));
}

TEST(TSapphire, OnePlainByteChangesEveryCipherByteFromItsBlockOn)
{
    std::vector<uint8_t> plain = Random_Bytes(320, 4);
    const std::vector<uint8_t> first = Through_Stream(plain, Key, true);
    // Bytes 0 to 99, including the start of block 3 at 96 to 99, must be unchanged. More than (320
    // - 100) * 9 / 10 = 198 of the 220 bytes from 100 onward must differ.
    plain[100] ^= 1;  // block 3 (bytes 96..127)
    const std::vector<uint8_t> second = Through_Stream(plain, Key, true);
    EXPECT_TRUE(std::equal(first.begin(), first.begin() + 100, second.begin()));
    size_t differing = 0;
    for (size_t i = 100; i < first.size(); ++i)
        differing += first[i] != second[i];
    EXPECT_GT(differing, (first.size() - 100) * 9 / 10);
}

TEST(TSapphire, ShortKeysAndShortContentAreRefused)
{
    TqMemoryStream stream;
    stream.Write("abcdefgh", 8);
    // A 15-unit key is refused in both directions, and the content must be left byte for byte as
    // it was.
    EXPECT_FALSE(stream.Encode(u"0123456789abcde"));
    EXPECT_FALSE(stream.Decode(u"0123456789abcde"));
    EXPECT_EQ(std::string(stream.Memory(), stream.Memory() + 8), "abcdefgh");
    TqMemoryStream short_stream;
    short_stream.Write("abc", 3);
    EXPECT_FALSE(short_stream.Encode(Key));
    EXPECT_EQ(std::string(short_stream.Memory(), short_stream.Memory() + 3), "abc");
}

TEST(TSapphire, EncodeWorksOnTheWholeContentWhateverThePosition)
{
    TqMemoryStream stream;
    const std::vector<uint8_t> plain = Random_Bytes(100, 2);
    stream.Write(plain.data(), 100);
    // Whatever the stream's position, the whole content is transformed, the position is reset to 0
    // and the capacity is trimmed to the content. The result matches Encode. Decoding from
    // position 50 still restores all 100 bytes.
    ASSERT_TRUE(stream.Encode_OLD_Sapphire(Key));
    EXPECT_EQ(stream.GetPosition(), 0);
    EXPECT_EQ(stream.Capacity(), 100);
    EXPECT_EQ(Bytes_Of(stream), Through_Stream(plain, Key, true));
    stream.SetPosition(50);
    ASSERT_TRUE(stream.Decode_OLD_Sapphire(Key));
    EXPECT_EQ(Bytes_Of(stream), plain);
}

TEST(TSapphire, BuffersContinueTheKeyStreamAndDoneRewinds)
{
    TSapphire cipher;
    cipher.InitKey("a key of some length");
    EXPECT_TRUE(cipher.Has_Flag(TSapphire::HasHashKey));
    EXPECT_TRUE(cipher.Has_Flag(TSapphire::Initialized));
    std::vector<uint8_t> whole(96, 0x11);
    // Successive EncodeBuffer calls continue one key stream, so 32 + 64 bytes encode like one
    // 96-byte call. Done returns the cipher to its state just after InitKey; without it the second
    // pass would continue the stream and give different bytes.
    cipher.EncodeBuffer(whole.data(), 96);

    cipher.Done();
    std::vector<uint8_t> parts(96, 0x11);
    cipher.EncodeBuffer(parts.data(), 32);
    cipher.EncodeBuffer(parts.data() + 32, 64);
    EXPECT_EQ(parts, whole);

    cipher.Done();
    cipher.DecodeBuffer(parts.data(), 96);
    EXPECT_EQ(parts, std::vector<uint8_t>(96, 0x11));
}

TEST(TSapphire, ProtectWipesAndStopsTheCipher)
{
    TSapphire cipher;
    cipher.InitKey("another key");
    // After Protect both flags are clear and EncodeBuffer leaves the data unchanged.
    cipher.Protect();
    EXPECT_FALSE(cipher.Has_Flag(TSapphire::HasHashKey));
    EXPECT_FALSE(cipher.Has_Flag(TSapphire::Initialized));
    std::vector<uint8_t> data(40, 0x33);
    cipher.EncodeBuffer(data.data(), 40);
    EXPECT_EQ(data, std::vector<uint8_t>(40, 0x33));
}

TEST(TSapphire, GivenVectorReplacesTheDerivedOne)
{
    uint8_t vector[32];
    for (int k = 0; k < 32; ++k)
        vector[k] = uint8_t(k * 7);
    TSapphire with_vector, without_vector;
    // A 32-byte vector given to InitKey is used in place of the one derived from the key text, so
    // the same text yields a different stream. Done and DecodeBuffer on the same object still
    // restore the zeros.
    with_vector.InitKey("the same key text", vector);
    without_vector.InitKey("the same key text");
    std::vector<uint8_t> a(64, 0), b(64, 0);
    with_vector.EncodeBuffer(a.data(), 64);
    without_vector.EncodeBuffer(b.data(), 64);
    EXPECT_NE(a, b);
    with_vector.Done();
    with_vector.DecodeBuffer(a.data(), 64);
    EXPECT_EQ(a, std::vector<uint8_t>(64, 0));
}

TEST(TSapphire, EmptyKeyUsesTheFixedStart)
{
    TSapphire first, second;
    // With length 0 the key pointer is not read, so a null key and a non-null one start from the
    // same state, and that stream is not all zero.
    first.Init(nullptr, 0);
    second.Init(reinterpret_cast<const uint8_t*>("ignored"), 0);
    std::vector<uint8_t> a(40, 1), b(40, 1);
    first.EncodeBuffer(a.data(), 40);
    second.EncodeBuffer(b.data(), 40);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, std::vector<uint8_t>(40, 1));
}

}  // namespace
