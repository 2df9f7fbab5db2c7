// Known answers of this library's byte formats, against the vectors in tests/vectors/: the cipher's
// key schedule, key stream and Base64 key form, the compressed stream with its trailer, and the
// sampled checksum at its sampling boundaries.

#include "net/Base64.h"
#include "net/File_CRC_Word.h"
#include "net/TSapphire.h"
#include "net/TqMemoryStream.h"
#include "platform/Unicode.h"
#include "support/Temp_Folder.h"
#include "support/Test_Bytes.h"
#include "support/Vector_File.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>

namespace {

const std::u16string Cipher_Key = u"Session-Key-0123456789";

// Plain bytes i * 37 + 11.
std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = char(i * 37 + 11);
    return bytes;
}

// Bytes of the sequence x = x * 1103515245 + 12345 (from x = 1), bits 16..23 of each: no sampled
// word repeats in a pattern that could cancel in the XOR.
std::string Lcg_Bytes(size_t size)
{
    std::string bytes(size, '\0');
    uint32_t x = 1;
    for (char& byte : bytes) {
        x = x * 1103515245u + 12345u;
        byte = char(x >> 16);
    }
    return bytes;
}

std::string Schedule_Of(const std::u16string& key)
{
    // With a vector of its own the cipher leaves the state as the key schedule made it.
    const std::array<uint8_t, TSapphire::FBufSize> vector{};
    TSapphire cipher;
    cipher.InitKey(To_Ansi(key), vector.data());
    return std::string(cipher.Live_State().begin(), cipher.Live_State().end());
}

}  // namespace

TEST(Format_Vectors, CipherKeyScheduleOfAShortAndALongKey)
{
    Expect_Vector("cipher_schedule_short_key.bin", Schedule_Of(u"Session-Key-0123"));
    // 1,000 characters: 1,336 of Base64, of which the first 1,024 key the cipher.
    std::u16string long_key;
    for (int i = 0; i < 1000; ++i)
        long_key += u"0123456789abcdefghijklmnopqrstuvwxyz"[i % 36];
    Expect_Vector("cipher_schedule_long_key.bin", Schedule_Of(long_key));
}

TEST(Format_Vectors, CipherKeysInBase64)
{
    // 16, 17 and 18 bytes in Windows-1252: two, one and no padding characters.
    std::string lines;
    for (const std::u16string key : {u"Session-Key-0123", u"Schl\u00FCssel-\u00C4-Key-1", u"\u20ACuro-Key-012345678"})
        lines += Base64_Encode(To_Ansi(key)) + "\n";
    Expect_Vector("cipher_base64.txt", lines);
}

TEST(Format_Vectors, CipherKeyStreamOverBlockBoundaries)
{
    for (size_t size : {1, 31, 32, 33, 1000}) {
        std::string bytes = Pattern(size);
        TSapphire cipher;
        cipher.InitKey(To_Ansi(Cipher_Key));
        cipher.EncodeBuffer(bytes.data(), int32_t(size));
        Expect_Vector("cipher_encode_" + std::to_string(size) + ".bin", bytes);
        if (size >= 4) {  // a memory stream enciphers from the start of the same key stream
            TqMemoryStream stream;
            stream.Write(Pattern(size).data(), uint32_t(size));
            ASSERT_TRUE(stream.Encode(Cipher_Key));
            EXPECT_EQ(Stream_Content(stream), bytes) << size;
        }
        TSapphire decipher;
        decipher.InitKey(To_Ansi(Cipher_Key));
        decipher.DecodeBuffer(bytes.data(), int32_t(size));
        EXPECT_EQ(bytes, Pattern(size)) << size;
    }
}

TEST(Format_Vectors, CompressedStreamWithItsTrailer)
{
    // The request document, at level 4 as requests are sent. (zlib's deflate at one level is stable
    // across its releases; a zlib that deflates otherwise would change these bytes, not the format.)
    const std::string document = Vector_Bytes("request_document.xml");
    TqMemoryStream stream;
    stream.Write(document.data(), uint32_t(document.size()));
    ASSERT_TRUE(stream.Compress(4));
    Expect_Vector("compressed_document.z", Stream_Content(stream));
    const std::string vector = Vector_Bytes("compressed_document.z");
    TqMemoryStream back;
    back.Write(vector.data(), uint32_t(vector.size()));
    ASSERT_TRUE(back.DeCompress());
    EXPECT_EQ(Stream_Content(back), document);
}

TEST(Format_Vectors, ChecksumAtItsSamplingBoundaries)
{
    // Whole up to 3,072 bytes (an odd last byte left out); beyond, three ranges; a file alike.
    Temp_Folder folder;
    std::string lines;
    for (size_t size : {4, 5, 3072, 3073, 1000000}) {
        const std::string bytes = size <= 5 ? std::string("\x01\x02\x03\x04\x05", size) : Lcg_Bytes(size);
        TqMemoryStream stream;
        stream.Write(bytes.data(), uint32_t(size));
        char line[32];
        std::snprintf(line, sizeof line, "%zu %04X\n", size, unsigned(stream.Calc_CRC_Word(-1, -1)));
        lines += line;
        Write_File(folder.Path() / "file.bin", bytes);
        EXPECT_EQ(File_CRC_Word(folder.File("file.bin")), stream.Calc_CRC_Word(-1, -1)) << size;
    }
    Expect_Vector("crc_words.txt", lines);
    EXPECT_EQ(File_CRC_Word(folder.File("missing.bin")), 0xFFFF);
}
