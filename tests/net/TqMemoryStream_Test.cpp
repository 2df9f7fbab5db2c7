// The memory stream's block: growth steps, reads and writes at the edges, protection, files, copies.

#include "net/TqMemoryStream.h"

#include "net/Stream_Bytes.h"
#include "support/Temp_Folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <numeric>
#include <vector>

namespace {

// 2^20 bytes; every capacity step checked below is a multiple of it.
constexpr int64_t MiB = 1048576;

// The stream is not rewound, so the position ends after the last byte (1000 for 1000 bytes). The
// ASSERT returns only from this helper, so the calling test goes on after a short write.
void Fill(TqMemoryStream& stream, const std::vector<uint8_t>& bytes)
{
    stream.Clear();
    ASSERT_EQ(stream.Write(bytes.data(), uint32_t(bytes.size())), bytes.size());
}

// Bytes 1, 2, 3 and so on, wrapping through 0 after 255 because iota counts in uint8_t. Starting
// at 1 makes a zeroed block show up, as in the ceiling test.
std::vector<uint8_t> Counting(size_t n)
{
    std::vector<uint8_t> bytes(n);
    std::iota(bytes.begin(), bytes.end(), uint8_t(1));
    return bytes;
}

// A size given to SetSize and the capacity the stream must then report.
struct Growth_Case {
    int64_t size;
    int64_t capacity;
};

class Growth_Test : public testing::TestWithParam<Growth_Case> {};

// Capacity depends only on the requested size, never on earlier content. A size of 0 keeps no
// block at all.
TEST_P(Growth_Test, CapacityFollowsTheSizeAlone)
{
    TqMemoryStream stream;
    stream.SetSize(GetParam().size);
    EXPECT_FALSE(stream.Last_Allocation_Had_Errors);
    EXPECT_EQ(stream.GetSize(), GetParam().size);
    EXPECT_EQ(stream.Capacity(), GetParam().capacity);
    EXPECT_EQ(stream.Memory() == nullptr, GetParam().size == 0);
}

// The steps are 1, 8 and 20 MiB, then 40 and 80 MiB. One byte over a step moves up a whole step:
// MiB + 1 gets 8 MiB, not 2.
INSTANTIATE_TEST_SUITE_P(Steps, Growth_Test,
                         testing::Values(Growth_Case{0, 0}, Growth_Case{1, MiB}, Growth_Case{MiB, MiB},
                                         Growth_Case{MiB + 1, 8 * MiB}, Growth_Case{8 * MiB, 8 * MiB},
                                         Growth_Case{8 * MiB + 1, 20 * MiB}, Growth_Case{20 * MiB, 20 * MiB},
                                         Growth_Case{20 * MiB + 1, 40 * MiB},
                                         Growth_Case{40 * MiB + 1, 80 * MiB}));

// SetSize(21 MiB) jumps to the 40 MiB step and leaves the position at 1000. Shrinking to 500 drops
// back to the 1 MiB step and clamps the position to the new size.
TEST(TqMemoryStream, GrowingAndShrinkingKeepsTheContentAndClampsThePosition)
{
    TqMemoryStream stream;
    const auto bytes = Counting(1000);
    Fill(stream, bytes);
    stream.SetSize(21 * MiB);
    EXPECT_EQ(stream.Capacity(), 40 * MiB);
    EXPECT_EQ(stream.GetPosition(), 1000);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), stream.Memory()));
    stream.SetSize(500);
    EXPECT_EQ(stream.Capacity(), MiB);
    EXPECT_EQ(stream.GetPosition(), 500);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 500, stream.Memory()));
}

// A capacity is recorded only when it changes. Write 4 reaches 1,200,000 > MiB, so 8 MiB; write 28
// reaches 8,400,000 > 8,388,608, so 20 MiB. The total of 9,000,000 stays under 20 MiB.
TEST(TqMemoryStream, WritesThatRunPastTheEndStepThroughTheCapacities)
{
    TqMemoryStream stream;
    const std::vector<uint8_t> chunk(300000, 0x5A);
    std::vector<int64_t> capacities;
    for (int i = 0; i < 30; ++i) {
        ASSERT_EQ(stream.Write(chunk.data(), uint32_t(chunk.size())), chunk.size());
        if (capacities.empty() || capacities.back() != stream.Capacity())
            capacities.push_back(stream.Capacity());
    }
    EXPECT_EQ(capacities, (std::vector<int64_t>{MiB, 8 * MiB, 20 * MiB}));
    EXPECT_EQ(stream.GetSize(), 30 * 300000);
    EXPECT_EQ(stream.Memory()[30 * 300000 - 1], 0x5A);
}

// With no block, Read_Byte returns 0 just like a read of a real zero byte. A zero-length write
// reports 0.
TEST(TqMemoryStream, EmptyStreamHoldsNoBlockAndReadsNothing)
{
    TqMemoryStream stream;
    stream.SetSize(0);
    uint8_t b = 7;
    EXPECT_EQ(stream.Memory(), nullptr);
    EXPECT_EQ(stream.Read(&b, 1), 0u);
    EXPECT_EQ(stream.Read_Byte(), 0);
    EXPECT_EQ(stream.Write(&b, 0), 0u);
}

// Bytes 6, 7 and 8 at offsets 5..7 are replaced. The size stays 10 and the position moves past the
// patch.
TEST(TqMemoryStream, WriteInsideTheContentOverwritesWithoutGrowing)
{
    TqMemoryStream stream;
    Fill(stream, Counting(10));
    stream.SetPosition(5);
    const uint8_t patch[3] = {0xA0, 0xA1, 0xA2};
    EXPECT_EQ(stream.Write(patch, 3), 3u);
    EXPECT_EQ(stream.GetSize(), 10);
    EXPECT_EQ(stream.GetPosition(), 8);
    EXPECT_EQ(Bytes_Of(stream), (std::vector<uint8_t>{1, 2, 3, 4, 5, 0xA0, 0xA1, 0xA2, 9, 10}));
}

// SetPosition keeps the position within 0..size. A read of 4 at offset 8 returns only the 2 bytes
// left, and the next read returns none.
TEST(TqMemoryStream, PositionIsClampedToTheContent)
{
    TqMemoryStream stream;
    Fill(stream, Counting(10));
    stream.SetPosition(-4);
    EXPECT_EQ(stream.GetPosition(), 0);
    stream.SetPosition(11);
    EXPECT_EQ(stream.GetPosition(), 10);
    uint8_t buffer[4];
    stream.SetPosition(8);
    EXPECT_EQ(stream.Read(buffer, 4), 2u);
    EXPECT_EQ(stream.Read(buffer, 4), 0u);
}

// Asking for more than Max_Size does not keep the old content: the stream becomes 1 MiB of zeros
// at position 0, so the first byte, once 1, reads 0.
TEST(TqMemoryStream, SizeAboveTheCeilingLeavesOneMebibyteAndTheErrorFlag)
{
    TqMemoryStream stream;
    Fill(stream, Counting(100));
    stream.SetSize(TqMemoryStream::Max_Size + 1);
    EXPECT_TRUE(stream.Last_Allocation_Had_Errors);
    EXPECT_EQ(stream.GetSize(), MiB);
    EXPECT_EQ(stream.GetPosition(), 0);
    EXPECT_EQ(stream.Capacity(), MiB);
    EXPECT_EQ(stream.Memory()[0], 0);
    // The flag tells about the latest allocation only.
    stream.SetSize(10);
    EXPECT_FALSE(stream.Last_Allocation_Had_Errors);
}

// While the flag is set, every call that would resize, reallocate or transform the block fails.
// The block pointer and its bytes stay as they were.
TEST(TqMemoryStream, ProtectedBlockRefusesEveryChangeOfTheBlock)
{
    TqMemoryStream stream;
    Fill(stream, Counting(64));
    stream.Protected_Memory_Block_Flag = true;
    const uint8_t* block = stream.Memory();
    const std::vector<uint8_t> before = Bytes_Of(stream);

    stream.SetSize(10);
    EXPECT_TRUE(stream.Last_Allocation_Had_Errors);
    // At the end of the content, a one-byte write would have to grow the block.
    stream.SetPosition(64);
    EXPECT_EQ(stream.Write("x", 1), 0u);
    stream.Reduce_Spare_Allocation();
    EXPECT_TRUE(stream.Last_Allocation_Had_Errors);
    EXPECT_FALSE(stream.Compress(4));
    EXPECT_FALSE(stream.DeCompress());
    EXPECT_FALSE(stream.Encode(u"0123456789abcdef"));
    EXPECT_FALSE(stream.Decode(u"0123456789abcdef"));
    EXPECT_EQ(stream.Memory(), block);
    EXPECT_EQ(Bytes_Of(stream), before);
}

// Trimming sets the capacity to the size exactly (300) and rewinds to 0.
TEST(TqMemoryStream, ReduceSpareAllocationTrimsToTheContent)
{
    TqMemoryStream stream;
    Fill(stream, Counting(300));
    stream.Reduce_Spare_Allocation();
    EXPECT_FALSE(stream.Last_Allocation_Had_Errors);
    EXPECT_EQ(stream.Capacity(), 300);
    EXPECT_EQ(stream.GetPosition(), 0);
    EXPECT_EQ(Bytes_Of(stream), Counting(300));
    // The next write past the end goes back to the stepped capacity.
    stream.SetPosition(300);
    EXPECT_EQ(stream.Write("ab", 2), 2u);
    EXPECT_EQ(stream.Capacity(), MiB);

    // An empty stream has nothing to trim, and the call reports that through the error flag.
    TqMemoryStream empty;
    empty.Reduce_Spare_Allocation();
    EXPECT_TRUE(empty.Last_Allocation_Had_Errors);
}

// The content is read as UTF-16LE units: 'H' 0 'i' 0 gives "Hi", and the fifth, unpaired byte is
// dropped.
TEST(TqMemoryStream, ContentAsWideStringIgnoresAnOddLastByte)
{
    TqMemoryStream stream;
    Fill(stream, {'H', 0, 'i', 0, 'X'});
    EXPECT_EQ(stream.Copy_All_Content_Into_WideString(), u"Hi");
    TqMemoryStream empty;
    EXPECT_EQ(empty.Copy_All_Content_Into_WideString(), u"");
}

// Values are stored little-endian: -2 as FE FF FF FF, 0xBEEF as EF BE.
TEST(TqMemoryStream, TypedValuesAreCheckedAgainstTheEnd)
{
    TqMemoryStream stream;
    EXPECT_TRUE(stream.Write_Value<int32_t>(-2));
    EXPECT_TRUE(stream.Write_Value<uint16_t>(0xBEEF));
    EXPECT_TRUE(stream.Write_Byte(9));
    EXPECT_EQ(Bytes_Of(stream), (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF, 0xEF, 0xBE, 9}));
    stream.SetPosition(0);
    EXPECT_EQ(stream.Read_Value<int32_t>(), -2);
    EXPECT_EQ(stream.Read_Value<uint16_t>(), 0xBEEF);
    EXPECT_EQ(stream.Read_Value<uint16_t>(), 0);  // one byte left
    // The short uint16_t read at offset 6 still consumes the one remaining byte, so the position
    // reaches 7.
    EXPECT_EQ(stream.GetPosition(), 7);
}

// Saving with false keeps the content and rewinds to 0; saving with true empties the stream
// afterwards. Loading replaces the "old" bytes and rewinds to 0.
TEST(TqMemoryStream, SaveAndLoadFile)
{
    Temp_Folder folder;
    const std::u16string path = folder.File("content.bin");
    const auto bytes = Counting(5000);
    TqMemoryStream stream;
    Fill(stream, bytes);
    ASSERT_TRUE(stream.Save_To_File(path, false));
    EXPECT_EQ(stream.GetPosition(), 0);
    EXPECT_EQ(stream.GetSize(), 5000);
    ASSERT_TRUE(stream.Save_To_File(path, true));
    EXPECT_EQ(stream.GetSize(), 0);

    TqMemoryStream loaded;
    loaded.Write("old", 3);
    ASSERT_TRUE(loaded.Load_From_File(path, false));
    EXPECT_EQ(loaded.GetPosition(), 0);
    EXPECT_EQ(Bytes_Of(loaded), bytes);
    ASSERT_TRUE(loaded.Load_From_File(path, true));
    EXPECT_EQ(Bytes_Of(loaded), bytes);

    EXPECT_FALSE(stream.Save_To_File(u"", false));
    EXPECT_FALSE(loaded.Load_From_File(folder.File("missing.bin"), false));
}

// A file of two bytes is refused; the lower bound is three.
TEST(TqMemoryStream, LoadRefusesFilesOfFewerThanThreeBytes)
{
    Temp_Folder folder;
    std::ofstream(folder.Path() / "two.bin") << "ab";
    TqMemoryStream stream;
    EXPECT_FALSE(stream.Load_From_File(folder.File("two.bin"), false));
}

// A count of 0 copies the whole source from offset 0, whatever its position (here 7), and leaves
// the source at its end.
TEST(TqMemoryStream, CopyFromMemoryStreamFollowsTheCountRules)
{
    TqMemoryStream source;
    Fill(source, Counting(10));
    TqMemoryStream target;

    source.SetPosition(7);
    EXPECT_EQ(target.Copy_From_MS(source, 0), 10);  // everything, from the start
    EXPECT_EQ(source.GetPosition(), 10);
    source.SetPosition(6);
    EXPECT_EQ(target.Copy_From_MS(source, 100), 4);  // clamped to what remains
    EXPECT_EQ(source.GetPosition(), 10);
    EXPECT_EQ(target.Copy_From_MS(source, 5), 0);
    // 10 + 4 bytes. Offset 10 holds source byte 6, which is 7 because Counting starts at 1.
    EXPECT_EQ(target.GetSize(), 14);
    EXPECT_EQ(target.Memory()[10], 7);
    // Copying a stream into itself is refused with -1.
    EXPECT_EQ(target.Copy_From_MS(target, 0), -1);
}

}  // namespace
