#include "platform/Unicode.h"
#include "platform/pictures/Picture_Decoders.h"
#include "platform/pictures/Png_Writer.h"
#include "support/Temp_Folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

std::vector<uint8_t> Read_Bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every pixel of a 256 x 3 bitmap differs: an opaque ramp, a ramp of alpha over one colour, and
// premultiplied colours of every alpha, so that rows, channels and the alpha division all show.
TBitmap Test_Bitmap()
{
    TBitmap bitmap(256, 3);
    for (uint32_t x = 0; x < 256; ++x) {
        bitmap.Set_Pixel(int(x), 0, 0xFF000000u | x << 16 | (255 - x) << 8 | (x * 7 & 0xFF));
        bitmap.Set_Pixel(int(x), 1, x << 24 | (x * 0x80 / 255) << 16 | (x * 0x40 / 255));
        bitmap.Set_Pixel(int(x), 2, x << 24 | x << 16 | (x / 2) << 8 | (x / 3));
    }
    return bitmap;
}

TEST(Png_Writer, SavedBitmapDecodesToTheSamePixels)
{
    Temp_Folder folder;
    const TBitmap bitmap = Test_Bitmap();
    // A name beyond ASCII, given as UTF-8.
    const std::string name = "r\xC3\xA9sultat.png";
    ASSERT_TRUE(Save_Png(bitmap, Wide_To_Utf8(folder.File(name))));
    const std::unique_ptr<TBitmap> decoded = Decode_Png(Read_Bytes(folder.Path(name)), TqPng_Alpha::Keep);
    ASSERT_NE(decoded, nullptr);
    ASSERT_EQ(decoded->Width(), 256);
    ASSERT_EQ(decoded->Height(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 256; ++x) {
            // Straight alpha keeps every opaque pixel exactly; a faint one loses at most a step of
            // rounding each way.
            const uint32_t want = bitmap.Pixel(x, y), got = decoded->Pixel(x, y);
            for (int shift : {0, 8, 16, 24})
                ASSERT_LE(std::abs(int(want >> shift & 0xFF) - int(got >> shift & 0xFF)), (want >> 24) == 255 ? 0 : 1)
                    << x << "," << y << std::hex << " wrote " << want << ", read " << got;
        }
}

TEST(Png_Writer, RefusesAnEmptyBitmapAndAFolderThatIsNotThere)
{
    Temp_Folder folder;
    EXPECT_FALSE(Save_Png(TBitmap(), Wide_To_Utf8(folder.File("empty.png"))));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("empty.png")));
    EXPECT_FALSE(Save_Png(TBitmap(2, 2), Wide_To_Utf8(folder.File("missing/picture.png"))));
}

}  // namespace
