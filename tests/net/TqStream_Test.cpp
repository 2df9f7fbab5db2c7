// The typed helpers, search, checksum, copying and the generic-stream adapter of TqStream. Each helper
// is run through the base class (on the six virtual operations) and through the memory stream's own
// inline versions, which must agree.

#include "net/TqStream.h"

#include "net/Stream_Bytes.h"
#include "net/TqFileStream.h"
#include "net/TqGenericStreamAdapter.h"
#include "net/TqMemoryStream.h"
#include "support/Temp_Folder.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Unlike the memory-stream tests' Fill, this one rewinds to 0 after writing.
void Fill(TqMemoryStream& stream, const std::string& bytes)
{
    stream.Clear();
    stream.Write(bytes.data(), uint32_t(bytes.size()));
    stream.SetPosition(0);
}

struct Ansi_Write_Case {
    std::string value;
    uint32_t length;
    bool result;
    std::string written;
};

// Each case is run through the base class by casting to TqStream&. A shorter value is padded with
// the fill byte, a longer one is cut to the length, and length 0 writes the value as it is. Empty
// text with length 0 writes nothing and returns false.
TEST(TqStream, WriteAnsiTextTruncatesOrPadsToTheField)
{
    const Ansi_Write_Case cases[] = {
        {"abc", 5, true, std::string("abc\0\0", 5)},
        {"abcdef", 4, true, "abcd"},
        {"", 0, false, ""},
        {"abc", 0, true, "abc"},
        {"", 3, true, "***"},
    };
    for (const auto& c : cases) {
        TqMemoryStream stream;
        // The fill byte is taken from the expected bytes: '*' if they contain one, otherwise 0.
        const uint8_t fill = c.written.find('*') != std::string::npos ? '*' : 0;
        EXPECT_EQ(static_cast<TqStream&>(stream).Write_AnsiText(c.value, c.length, fill), c.result) << c.value;
        EXPECT_EQ(std::string(stream.Memory(), stream.Memory() + stream.GetSize()), c.written) << c.value;
    }
}

// Text is written as UTF-16LE units. Fill 0x20 pads with 20 00, and a length of 2 keeps only the
// first two of three units (U+05D0 becomes D0 05).
TEST(TqStream, WriteWideTextPadsWithTheFillCharacter)
{
    TqMemoryStream stream;
    EXPECT_TRUE(stream.Write_WideText(u"Ab", 4, 0x20));
    EXPECT_EQ(Bytes_Of(stream), (std::vector<uint8_t>{'A', 0, 'b', 0, 0x20, 0, 0x20, 0}));
    stream.Clear();
    EXPECT_TRUE(stream.Write_WideText(u"\u05D0\u05D1\u05D2", 2, 0));
    EXPECT_EQ(Bytes_Of(stream), (std::vector<uint8_t>{0xD0, 0x05, 0xD1, 0x05}));
}

// Read_AnsiText(10) on 4 bytes reads all 4 but returns only the text before the first zero. A read
// at the end returns "".
TEST(TqStream, ReadTextCutsAtTheFirstZeroButSkipsTheWholeField)
{
    TqMemoryStream stream;
    Fill(stream, std::string("AB\0C", 4));
    EXPECT_EQ(stream.Read_AnsiText(10), "AB");
    EXPECT_EQ(stream.GetPosition(), 4);
    EXPECT_EQ(stream.Read_AnsiText(10), "");

    // Three units (6 bytes) yield H, i and 0, so "Hi". 100 units are clamped to the single whole
    // unit left, leaving the ninth byte; one byte is not a unit, so the last read gives "".
    Fill(stream, std::string("H\0i\0\0\0z\0w", 9));
    EXPECT_EQ(stream.Read_WideText(3), u"Hi");
    EXPECT_EQ(stream.GetPosition(), 6);
    EXPECT_EQ(stream.Read_WideText(100), u"z");  // clamped to whole units left
    EXPECT_EQ(stream.GetPosition(), 8);
    EXPECT_EQ(stream.Read_WideText(1), u"");
}

// The mark overwrites the first three bytes instead of being inserted, so "hello" keeps its size
// and its tail "lo". A positive check leaves the position after the mark; a failed one rewinds to
// 0.
TEST(TqStream, Utf8MarkIsWrittenAndRecognised)
{
    TqMemoryStream stream;
    Fill(stream, "hello");
    stream.Init_UTF8_Stream();
    EXPECT_EQ(stream.GetSize(), 5);
    EXPECT_EQ(Bytes_Of(stream), (std::vector<uint8_t>{0xEF, 0xBB, 0xBF, 'l', 'o'}));
    EXPECT_TRUE(stream.Check_Stream_Is_UTF8());
    EXPECT_EQ(stream.GetPosition(), 3);

    Fill(stream, "\xEF\xBB\x41");
    stream.SetPosition(2);
    EXPECT_FALSE(stream.Check_Stream_Is_UTF8());
    EXPECT_EQ(stream.GetPosition(), 0);
    Fill(stream, "\xEF\xBB");
    EXPECT_FALSE(stream.Check_Stream_Is_UTF8());
}

// Runs the numeric helpers through either the base class or the memory stream's inline versions.
template <typename Stream>
void Check_Numbers(TqMemoryStream& memory)
{
    // Binding the same memory stream to Stream& selects either the virtual base helpers or the
    // memory stream's inline ones.
    Stream& stream = memory;
    memory.Clear();
    EXPECT_TRUE(stream.Write_Byte(0xAB));
    EXPECT_TRUE(stream.Write_Double(-2.5));
    EXPECT_TRUE(stream.Write_Extended(1.0L));
    EXPECT_TRUE(stream.Write_Extended(-3.25L));
    // A byte, an 8-byte double and two 10-byte extended values.
    ASSERT_EQ(memory.GetSize(), 1 + 8 + 10 + 10);
    // x87 image of 1.0: mantissa 0x8000000000000000, exponent 0x3FFF.
    const std::vector<uint8_t> one{0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
    // Offset 9 is the first extended value, after the byte and the double.
    EXPECT_TRUE(std::equal(one.begin(), one.end(), memory.Memory() + 9));
    memory.SetPosition(0);
    EXPECT_EQ(stream.Read_Byte(), 0xAB);
    EXPECT_EQ(stream.Read_Double(), -2.5);
    EXPECT_EQ(stream.Read_Extended(), 1.0L);
    // Nine bytes remain, one short of an extended value. The read returns 0 yet still moves to the
    // end, so the double and byte reads after it find nothing and also return 0.
    memory.SetPosition(memory.GetSize() - 9);
    EXPECT_EQ(stream.Read_Extended(), 0.0L);  // short
    EXPECT_EQ(memory.GetPosition(), memory.GetSize());
    EXPECT_EQ(stream.Read_Double(), 0.0);
    EXPECT_EQ(stream.Read_Byte(), 0);
}

// The same checks run on both paths, so their results must agree.
TEST(TqStream, NumbersThroughTheBaseClass) { TqMemoryStream m; Check_Numbers<TqStream>(m); }
TEST(TqStream, NumbersThroughTheMemoryStream) { TqMemoryStream m; Check_Numbers<TqMemoryStream>(m); }

// A search within from..to of the stream, and the absolute offset expected, or -1.
struct Search_Case {
    std::string content;
    std::string find;
    int64_t from;
    int64_t to;
    bool case_sensitive;
    int64_t expected;
};

// A negative from counts as 0, and a to of 0 means the end. Otherwise the match's last byte may
// sit at to but not past it, as "cd" at 2..3 shows. Case-insensitive search also folds
// Windows-1252 C9 and E9. An empty needle, or a from at the end, gives -1. The stream's position
// is put back to 1 afterwards.
TEST(TqStream, PosAnsiStr)
{
    const Search_Case cases[] = {
        {"<a><b>", ">", 0, 0, true, 2},
        {"<a><b>", ">", 3, 0, true, 5},
        {"<a><b>", ">", -5, 0, true, 2},
        {"aaab", "aab", 0, 0, true, -1},   // no backtracking past the first byte
        {"abab", "ab", 1, 0, true, 2},
        {"xxaab", "aab", 0, 0, true, 2},
        {"xxABC", "abc", 0, 0, true, -1},
        {"xxABC", "abc", 0, 0, false, 2},
        {"caf\xC9!", "\xE9", 0, 0, false, 3},  // Windows-1252 E-acute, upper and lower
        {"caf\xC9!", "\xE9", 0, 0, true, -1},
        {"abcdef", "cd", 0, 3, true, 2},   // last byte exactly at ToPos
        {"abcdef", "cd", 0, 2, true, -1},
        {"abcdef", "cd", 6, 0, true, -1},
        {"abcdef", "", 0, 0, true, -1},
        {"abcdef", "f", 0, 99, true, 5},
    };
    for (const auto& c : cases) {
        TqMemoryStream stream;
        Fill(stream, c.content);
        stream.SetPosition(1);
        EXPECT_EQ(stream.Pos_AnsiStr(c.find, c.from, c.to, c.case_sensitive), c.expected)
            << c.content << " / " << c.find;
        EXPECT_EQ(stream.GetPosition(), 1);
    }
}

// The match at 65534..65537 straddles offset 65536.
TEST(TqStream, PosAnsiStrAcrossReadChunks)
{
    TqMemoryStream stream;
    std::string content(200000, 'x');
    content.replace(65534, 4, "<ok>");
    Fill(stream, content);
    EXPECT_EQ(stream.Pos_AnsiStr("<ok>", 0, 0, true), 65534);
}

struct Crc_Case {
    std::string content;
    int64_t from;
    int64_t until;
    uint16_t expected;
};

// The result is the XOR of little-endian 16-bit words, for example 0x0201 ^ 0x0403 = 0x0602. -1,
// -1 means the whole stream, and until is inclusive: 1..2 gives bytes 02 and 03, so 0x0302. From 2
// to 5, the lone byte 05 enters as a word 0x0005.
TEST(TqStream, CalcCrcWord)
{
    const Crc_Case cases[] = {
        {"\x01\x02\x03\x04", -1, -1, 0x0602},
        {"\x01\x02\x03\x04\x05", -1, -1, 0x0602},  // the odd last byte is not covered
        {"\x07", -1, -1, 0},
        {"", -1, -1, 0},
        {"\x01\x02\x03\x04\x05", 2, 5, 0x0403 ^ 0x0005},
        {"\x01\x02\x03\x04", 1, 2, 0x0302},
        {"\x01\x02\x03\x04", 3, 3, 0},
    };
    for (const auto& c : cases) {
        TqMemoryStream stream;
        Fill(stream, c.content);
        stream.SetPosition(1);
        EXPECT_EQ(stream.Calc_CRC_Word(c.from, c.until), c.expected) << c.content.size();
        // On an empty stream SetPosition(1) is clamped to 0, so that is the position to expect.
        EXPECT_EQ(stream.GetPosition(), c.content.empty() ? 0 : 1);
    }
}

// Flipping one bit always changes a XOR of words, so any flip inside a covered range must change
// the result. The inside and outside offsets show that the whole-stream form covers only three
// ranges: 0..1023, half-500..half+255, and the last 1024 bytes.
TEST(TqStream, CalcCrcWordSamplesThreeRangesOfLargeStreams)
{
    const int64_t size = 10000;
    const int64_t half = size / 2;
    std::string content(size, '\0');
    std::mt19937 random(7);
    for (char& c : content)
        c = char(random());
    TqMemoryStream stream;
    Fill(stream, content);
    const uint16_t base = stream.Calc_CRC_Word(-1, -1);

    auto crc_after_flip = [&](int64_t offset) {
        std::string changed = content;
        changed[size_t(offset)] ^= 0x10;
        TqMemoryStream other;
        Fill(other, changed);
        return other.Calc_CRC_Word(-1, -1);
    };
    for (int64_t inside : {int64_t(0), int64_t(1023), half - 500, half + 255, size - 1024, size - 1})
        EXPECT_NE(crc_after_flip(inside), base) << inside;
    for (int64_t outside : {int64_t(1024), half - 501, half + 256, size - 1025})
        EXPECT_EQ(crc_after_flip(outside), base) << outside;

    // An explicit range 0..size-1 covers every byte, matching a plain XOR over all 5000 words.
    EXPECT_EQ(stream.Calc_CRC_Word(0, size - 1), [&] {
        uint16_t x = 0;
        for (int64_t p = 0; p < size; p += 2)
            x ^= uint16_t(uint8_t(content[size_t(p)]) | uint8_t(content[size_t(p) + 1]) << 8);
        return x;
    }());
}

// A count of -1 copies all 10 bytes from offset 0. From offset 8, a count of 50 gets the 2 left,
// then 0. The last copy overwrites target offsets 3..5 with "012" without cutting the tail:
// "012345678989" becomes "012012678989".
TEST(TqStream, CopyFromFollowsTheCountRules)
{
    TqMemoryStream source;
    Fill(source, "0123456789");
    TqMemoryStream target;
    source.SetPosition(4);
    EXPECT_EQ(target.CopyFrom(source, -1, false), 10);
    source.SetPosition(8);
    EXPECT_EQ(target.CopyFrom(source, 50, false), 2);
    EXPECT_EQ(target.CopyFrom(source, 50, false), 0);
    target.SetPosition(3);
    source.SetPosition(0);
    EXPECT_EQ(target.CopyFrom(source, 3, true), 3);
    EXPECT_EQ(std::string(target.Memory(), target.Memory() + target.GetSize()), "012012678989");
}

// The values repeat every 251 bytes. A count of 0 moves the whole 700000 bytes each way, so the
// copy back reads the file from its start even though the write left it at its end.
TEST(TqStream, CopyFromMovesLargeContentBetweenFileAndMemory)
{
    Temp_Folder folder;
    std::string content(700000, '\0');
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = char(i % 251);
    TqMemoryStream memory;
    Fill(memory, content);
    std::unique_ptr<TqFileStream> file;
    ASSERT_TRUE(OpenFileStream(folder.File("copy.bin"), 2, file));
    EXPECT_EQ(file->CopyFrom(memory, 0, true), int64_t(content.size()));
    TqMemoryStream back;
    EXPECT_EQ(back.CopyFrom(*file, 0, false), int64_t(content.size()));
    EXPECT_EQ(std::string(back.Memory(), back.Memory() + back.GetSize()), content);
}

// Adapter() returns the same object on each call. Seeks work from the beginning, the current
// position and the end (with an int32_t offset). An unknown origin, 9, leaves the position at 7.
TEST(TqStream, AdapterSeeksFromEachOriginAndIsCreatedOnce)
{
    TqMemoryStream stream;
    Fill(stream, "0123456789");
    TqGenericStreamAdapter& adapter = stream.Adapter();
    EXPECT_EQ(&adapter, &stream.Adapter());
    EXPECT_EQ(adapter.Seek(int64_t(4), qe_Seek_Beginning), 4);
    EXPECT_EQ(adapter.Seek(int64_t(2), qe_Seek_Current), 6);
    EXPECT_EQ(adapter.Seek(int32_t(-3), qe_Seek_End), 7);
    EXPECT_EQ(adapter.Seek(int64_t(1), 9), 7);
    char c = 0;
    EXPECT_EQ(adapter.Read(&c, 1), 1u);
    EXPECT_EQ(c, '7');
    EXPECT_EQ(adapter.GetSize(), 10);
    // Shrinking to 4 through the adapter changes the stream itself, and a write still succeeds.
    adapter.SetSize(4);
    EXPECT_EQ(stream.GetSize(), 4);
    EXPECT_EQ(adapter.Write("x", 1), 1u);
}

// On a plain TqStream, every operation transfers nothing: size and position stay 0, text writing
// fails and the checksum is 0.
TEST(TqStream, BaseOperationsTransferNothing)
{
    TqStream stream;
    char c = 'a';
    stream.SetSize(10);
    stream.SetPosition(3);
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_EQ(stream.GetPosition(), 0);
    EXPECT_EQ(stream.Read(&c, 1), 0u);
    EXPECT_EQ(stream.Write(&c, 1), 0u);
    EXPECT_FALSE(stream.Write_AnsiText("abc", 3, 0));
    EXPECT_EQ(stream.Calc_CRC_Word(-1, -1), 0);
}

}  // namespace
