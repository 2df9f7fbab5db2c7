#include "Allocation_Probe.h"
#include "Picture_Bytes.h"
#include "platform/TqBmpIcon.h"
#include "platform/Unicode.h"
#include "platform/icons/Built_In_Pictures.h"
#include "support/Log_Capture.h"
#include "support/Temp_Folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using Bytes = std::vector<uint8_t>;

void Put_LE(Bytes& bytes, size_t at, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

// A bitmap file with the 40-byte info header: width, height (negative: top-down), bits per pixel,
// compression, the palette or masks, the pixel rows, and the palette's count of used colours.
Bytes Bmp(int32_t width, int32_t height, uint16_t bits, uint32_t compression, const Bytes& table, const Bytes& rows,
          uint32_t colours_used = 0)
{
    Bytes bytes(54, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put_LE(bytes, 2, uint32_t(54 + table.size() + rows.size()), 4);
    Put_LE(bytes, 10, uint32_t(54 + table.size()), 4);
    Put_LE(bytes, 14, 40, 4);
    Put_LE(bytes, 18, uint32_t(width), 4);
    Put_LE(bytes, 22, uint32_t(height), 4);
    Put_LE(bytes, 26, 1, 2);
    Put_LE(bytes, 28, bits, 2);
    Put_LE(bytes, 30, compression, 4);
    Put_LE(bytes, 46, colours_used, 4);
    bytes.insert(bytes.end(), table.begin(), table.end());
    bytes.insert(bytes.end(), rows.begin(), rows.end());
    return bytes;
}

Bytes Png_Bytes(std::u16string_view name)
{
    for (const TqPicture_Data& picture : Framework_Pictures())
        if (picture.Name == name)
            return {picture.Png, picture.Png + picture.Size};
    return {};
}

class Picture_Files : public ::testing::Test {
protected:
    std::u16string Write(const std::string& name, const Bytes& bytes)
    {
        std::ofstream(folder.Path() / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return folder.File(name);
    }

    Temp_Folder folder;
    Log_Capture log;
};

bool Near(uint32_t argb, uint32_t expected, int tolerance)
{
    for (int shift : {0, 8, 16, 24})
        if (std::abs(int((argb >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

TEST_F(Picture_Files, DecodesPngJpegAndEveryBitmapLayoutIntoOpaquePixels)
{
    // PNG: transparent corners become white, the heart stays red.
    auto png = Bmp_LoadPictureFromFile(Write("heart.PNG", Png_Bytes(u"heart")));
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->Width(), 24);
    EXPECT_EQ(png->Pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_GT((png->Pixel(7, 9) >> 16) & 0xFF, 0xA0u);
    EXPECT_LT(png->Pixel(7, 9) & 0xFF, 0x60u);

    auto jpeg = Bmp_LoadPictureFromFile(Write("halves.jpeg", Halves_Jpeg()));
    ASSERT_NE(jpeg, nullptr);
    EXPECT_EQ(jpeg->Height(), 8);
    // Within what a JPEG's quantisation and each decoder's rounding leave of pure red and blue.
    EXPECT_TRUE(Near(jpeg->Pixel(3, 4), 0xFFFF0000u, 24)) << std::hex << jpeg->Pixel(3, 4);
    EXPECT_TRUE(Near(jpeg->Pixel(12, 4), 0xFF0000FFu, 24)) << std::hex << jpeg->Pixel(12, 4);

    struct Case {
        const char* what;
        Bytes file;
        uint32_t top_left, bottom_right;
    } cases[] = {
        // 2 x 2, 24 bits, bottom-up: the file's first row is the bottom one (blue, white), then red, black.
        {"24-bit", Bmp(2, 2, 24, 0, {}, {255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0}),
         0xFFFF0000u, 0xFFFFFFFFu},
        // 1 bit per pixel with a two-colour palette, top-down: 10 / 01.
        {"1-bit", Bmp(2, -2, 1, 0, {0, 0, 0, 0, 0, 0, 255, 0}, {0x80, 0, 0, 0, 0x40, 0, 0, 0}), 0xFFFF0000u,
         0xFFFF0000u},
        // 4 bits: index 1 and 0 in one byte, palette green then blue.
        {"4-bit", Bmp(2, -1, 4, 0, {0, 255, 0, 0, 255, 0, 0, 0}, {0x10, 0, 0, 0}, 2), 0xFF0000FFu, 0xFF00FF00u},
        // 16 bits, 5-5-5: pure red then pure blue.
        {"16-bit", Bmp(2, -1, 16, 0, {}, {0x00, 0x7C, 0x1F, 0x00}), 0xFFFF0000u, 0xFF0000FFu},
        // 32 bits with bit-field masks that put red in the top byte, green and blue below it.
        {"bit-fields", Bmp(1, -1, 32, 3, {0, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0}, {0x11, 0x22, 0x33, 0x44}),
         0xFF443322u, 0xFF443322u},
    };
    for (const Case& c : cases) {
        auto bitmap = Bmp_LoadPictureFromFile(Write(std::string(c.what) + ".bmp", c.file));
        ASSERT_NE(bitmap, nullptr) << c.what;
        EXPECT_EQ(bitmap->Pixel(0, 0), c.top_left) << c.what;
        EXPECT_EQ(bitmap->Pixel(bitmap->Width() - 1, bitmap->Height() - 1), c.bottom_right) << c.what;
    }
    EXPECT_TRUE(log.Bytes().empty());
}

TEST_F(Picture_Files, HostileFilesGiveNoneWithTheLogLine)
{
    const Bytes png = Png_Bytes(u"heart");
    const Bytes& jpeg = Halves_Jpeg();
    const Bytes huge_png = With_Png_Size(png, 65536, 65536);
    const Bytes lying_png = With_Png_Size(png, 8000, 8000);  // within the bitmap limits, not within the file
    struct Case {
        const char* name;
        Bytes file;
        const char* log_line;  // nullptr: none given silently
    } cases[] = {
        {"truncated.png", Bytes(png.begin(), png.begin() + long(png.size() / 2)), "Exception on"},
        {"truncated.jpg", Bytes(jpeg.begin(), jpeg.begin() + long(jpeg.size() / 2)), "Exception on"},
        {"huge.png", huge_png, "Exception on"},
        {"lying.png", lying_png, "Exception on"},
        {"lying.bmp", Bmp(60000, 60000, 24, 0, {}, Bytes(64, 7)), "exception on"},
        {"empty.bmp", Bmp(0, 0, 24, 0, {}, {}), "exception on"},
        {"rle.bmp", Bmp(2, 2, 8, 1, Bytes(1024, 0), Bytes(8, 0)), "exception on"},
        {"palette.bmp", Bmp(2, 2, 8, 0, Bytes(4 * 300, 0), Bytes(8, 0), 300), "exception on"},
        {"short-palette.bmp", Bmp(2, 2, 8, 0, Bytes(4 * 16, 0), {}), "exception on"},
        {"png-named.jpg", png, "Exception on"},
        {"jpeg-named.bmp", jpeg, "exception on"},
        {"picture.gif", png, nullptr},
        {"two.png", {0x89, 'P'}, nullptr},
    };
    for (const Case& c : cases) {
        const std::u16string path = Write(c.name, c.file);
        Allocation_Probe probe;
        EXPECT_EQ(Bmp_LoadPictureFromFile(path), nullptr) << c.name;
        // Never more than the file itself and a row or two, whatever the header claims.
        EXPECT_LT(probe.Largest(), c.file.size() + 65536) << c.name;
        const std::string line =
            c.log_line ? std::string(c.log_line) + " \"Bmp_LoadPictureFromFile\" Load File: " + Wide_To_Utf8(path)
                       : std::string();
        if (c.log_line)
            EXPECT_TRUE(log.Holds(line)) << c.name;
        else
            EXPECT_EQ(log.Bytes().find(c.name), std::string::npos) << c.name;
    }

    // A folder named like a picture is not read.
    std::filesystem::create_directory(folder.Path() / "folder.png");
    EXPECT_EQ(Bmp_LoadPictureFromFile(folder.File("folder.png")), nullptr);
    EXPECT_EQ(Bmp_LoadPictureFromFile(folder.File("missing.png")), nullptr);
}

}  // namespace
