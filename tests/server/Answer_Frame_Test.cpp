// The answer frame goes out while it is enciphered and is deciphered as it arrives: the bytes on the
// wire must stay exactly those of the whole payload enciphered at once.

#include "net/Cipher_Bytes.h"
#include "net/TqCipher_Slices.h"
#include "net/TqMemoryStream.h"
#include "server/requests/TqAnswer_Frame.h"
#include "support/Test_Bytes.h"
#include "support/Vector_File.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

void Fill(TqMemoryStream& document, const std::string& bytes)
{
    document.Write(bytes.data(), uint32_t(bytes.size()));
}

// The frame as one whole: the document compressed, then enciphered in one call, behind its head.
std::string Whole_Frame(const std::string& bytes, uint8_t level)
{
    TqMemoryStream document;
    Fill(document, bytes);
    if (!document.Compress(level) || !document.Encode(Vector_Key))
        return {};
    const auto size = uint32_t(document.GetSize());
    std::string frame = "ORV!";
    frame.append(reinterpret_cast<const char*>(&size), sizeof size);
    return frame + Stream_Content(document);
}

// The frame as the server sends it, with the ready counts seen after each slice.
std::string Sliced_Frame(const std::string& bytes, uint8_t level, std::vector<size_t>& readies)
{
    TqMemoryStream document;
    Fill(document, bytes);
    TqAnswer_Frame frame;
    if (!frame.Compress(document, level))
        return {};
    readies.push_back(frame.Ready().load());
    if (!frame.Encipher(Vector_Key, [&] { readies.push_back(frame.Ready().load()); }))
        return {};
    return std::string(reinterpret_cast<const char*>(frame.Data()), frame.Size());
}

TEST(Answer_Frame, TheSlicedFrameIsTheWholeFrameByteForByte)
{
    struct Case {
        const char* name;
        std::string document;
        uint8_t level;
        size_t slices;
    };
    const std::string xml = Vector_Bytes("response_document.xml");
    ASSERT_FALSE(xml.empty());
    // Stored: a little more than the bytes themselves, so the payload ends inside the third slice.
    const size_t three_slices = 2 * TqAnswer_Frame::Slice_Bytes + 4096;
    const Case cases[] = {
        {"a small answer", xml, 4, 1},
        {"stored packed bytes over three slices", Noise(three_slices, 7), 0, 3},
        {"an answer smaller than a slice", Noise(1000, 8), 0, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<size_t> readies;
        const std::string sliced = Sliced_Frame(test.document, test.level, readies);
        ASSERT_FALSE(sliced.empty());
        EXPECT_EQ(sliced, Whole_Frame(test.document, test.level));
        // The head is ready before the cipher starts; each slice moves the mark forward to the end.
        ASSERT_EQ(readies.size(), test.slices + 1);
        EXPECT_EQ(readies.front(), TqAnswer_Frame::Head_Size);
        EXPECT_TRUE(std::is_sorted(readies.begin(), readies.end()));
        EXPECT_EQ(readies.back(), sliced.size());
    }
    std::vector<size_t> readies;
    Expect_Vector("response_frame.bin", Sliced_Frame(xml, 4, readies));
}

TEST(Answer_Frame, DecipheredInThePiecesTheSocketGives)
{
    const std::string frame = Vector_Bytes("response_frame.bin");
    ASSERT_GT(frame.size(), 200u);
    std::string payload = frame.substr(TqAnswer_Frame::Head_Size);
    // Pieces that end inside, on and past cipher blocks, and a last one shorter than a block.
    const size_t pieces[] = {1, 31, 1, 32, 33, 64, 5};
    TqCipher_Slices decipher(Vector_Key, false);
    ASSERT_TRUE(decipher.Keyed());
    size_t arrived = 0;
    for (size_t piece : pieces) {
        arrived = std::min(payload.size(), arrived + piece);
        decipher.Advance(reinterpret_cast<uint8_t*>(payload.data()), arrived);
        EXPECT_EQ(decipher.Done() % TSapphire::FBufSize, 0u);
        EXPECT_LE(decipher.Done(), arrived);
    }
    decipher.Finish(reinterpret_cast<uint8_t*>(payload.data()), payload.size());
    EXPECT_EQ(decipher.Done(), payload.size());
    TqMemoryStream document;
    Fill(document, payload);
    ASSERT_TRUE(document.DeCompress());
    EXPECT_EQ(Stream_Content(document), Vector_Bytes("response_document.xml"));
}

TEST(Answer_Frame, DecipheredPieceByPieceInAReceiveWindow)
{
    const std::string frame = Vector_Bytes("response_frame.bin");
    ASSERT_GT(frame.size(), 200u);
    const std::string payload = frame.substr(TqAnswer_Frame::Head_Size);
    // Whole blocks from buffers of their own, then the rest with its partial block.
    const size_t pieces[] = {32, 96, 64, payload.size() - 192};
    TqCipher_Slices decipher(Vector_Key, false);
    std::string plain;
    size_t from = 0;
    for (size_t piece : pieces) {
        std::vector<uint8_t> window(payload.begin() + std::ptrdiff_t(from), payload.begin() + std::ptrdiff_t(from + piece));
        decipher.Continue(window.data(), window.size());
        plain.append(window.begin(), window.end());
        from += piece;
    }
    EXPECT_EQ(decipher.Done(), payload.size());
    TqMemoryStream document;
    Fill(document, plain);
    ASSERT_TRUE(document.DeCompress());
    EXPECT_EQ(Stream_Content(document), Vector_Bytes("response_document.xml"));
}

TEST(Answer_Frame, AKeyTheStreamsRefuseEnciphersNothing)
{
    TqMemoryStream document;
    Fill(document, Noise(4096, 9));
    TqAnswer_Frame frame;
    ASSERT_TRUE(frame.Compress(document, 4));
    const std::string before(reinterpret_cast<const char*>(frame.Data()), frame.Size());
    const std::u16string short_key(Min_Cipher_Key_Length - 1, u'k');
    EXPECT_FALSE(TqCipher_Slices(short_key, false).Keyed());
    EXPECT_FALSE(frame.Encipher(short_key));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(frame.Data()), frame.Size()), before);
    EXPECT_EQ(frame.Ready().load(), TqAnswer_Frame::Head_Size);
}

TEST(Answer_Frame, AStoredDocumentIsTheWholeFrameOfLevelZeroAndStopsWhereItsSourceFails)
{
    const std::string bytes = Noise(3 * TqAnswer_Frame::Slice_Bytes, 5);
    const auto source = [&bytes](int64_t failing_from) {
        return [&bytes, failing_from](int64_t from, uint8_t* to, size_t count) {
            std::memcpy(to, bytes.data() + from, count);
            return from < failing_from;
        };
    };
    TqAnswer_Frame frame;
    ASSERT_TRUE(frame.Store(int64_t(bytes.size()), source(INT64_MAX)));
    ASSERT_TRUE(frame.Encipher(Vector_Key));
    const std::string sent(reinterpret_cast<const char*>(frame.Data()), frame.Size());
    // The peer deciphers and inflates it to the document, as it does a deflated frame.
    TqMemoryStream payload;
    Fill(payload, sent.substr(TqAnswer_Frame::Head_Size));
    ASSERT_TRUE(payload.Decode(Vector_Key) && payload.DeCompress());
    EXPECT_TRUE(Stream_Content(payload) == bytes);

    TqAnswer_Frame failing;
    ASSERT_TRUE(failing.Store(int64_t(bytes.size()), source(int64_t(TqAnswer_Frame::Slice_Bytes))));
    EXPECT_FALSE(failing.Encipher(Vector_Key));
    EXPECT_GT(failing.Ready().load(), TqAnswer_Frame::Head_Size);
    EXPECT_LT(failing.Ready().load(), failing.Size());
}

}  // namespace
