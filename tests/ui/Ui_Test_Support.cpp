/*
 * Helpers behind the user-interface tests: fonts pinned once per process, a picture source that
 * stands in for the engine's icon library and file loader while a Test_Pictures object lives, and
 * bitmap helpers that turn the bitmap's ARGB pixels into 0x00BBGGRR colours for comparison.
 * Ink_Box and Edge_Kinds scan every pixel, so they suit the small renders these tests make.
 */
#include "Ui_Test_Support.h"

#include "platform/pictures/Png_Writer.h"
#include "ui/surface/Surface_Fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

void Pin_Test_Fonts()
{
    // The static local runs Pin_Surface_Fonts only on the first call; later calls reuse its
    // result, so a failure is reported again by every test that calls this.
    static const bool pinned = Pin_Surface_Fonts({
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf",
        "/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf",
        "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
    });
    // ASSERT_TRUE in a void helper returns only from this function, not from the calling test.
    ASSERT_TRUE(pinned) << "the fonts of scripts/setup.sh are missing";
}

Test_Pictures::Test_Pictures() { Set_Picture_Source(this); }

// Clearing the source on destruction keeps the engine from asking a destroyed object for pictures.
Test_Pictures::~Test_Pictures() { Set_Picture_Source(nullptr); }

// The rtl flag is ignored, so both directions get the same icon; an unknown name gives nullptr.
const TBitmap* Test_Pictures::Bitmap(const std::u16string& name, bool)
{
    const auto found = Icons.find(name);
    return found == Icons.end() ? nullptr : &found->second;
}

std::unique_ptr<TBitmap> Test_Pictures::Load_Picture_From_File(const std::u16string& path)
{
    // The path is recorded before the lookup, so paths that find no file are listed too.
    Loads.push_back(path);
    const auto found = Files.find(path);
    return found == Files.end() ? nullptr : std::make_unique<TBitmap>(found->second);
}

TBitmap Solid_Bitmap(int width, int height, uint32_t bgr) { return TBitmap(width, height, TBitmap::Opaque(bgr)); }

uint32_t Bgr_At(const TBitmap& bitmap, int x, int y)
{
    const uint32_t argb = bitmap.Pixel(x, y);
    // Moves red to the low byte and blue to the high one and drops alpha: 0xFF2040E0 gives
    // 0xE04020.
    return (argb & 0xFF) << 16 | (argb & 0xFF00) | (argb >> 16 & 0xFF);
}

void Expect_Pixels(const TBitmap& bitmap, std::initializer_list<Expected_Pixel> pixels)
{
    for (const Expected_Pixel& pixel : pixels)
        EXPECT_EQ(Bgr_At(bitmap, pixel.X, pixel.Y), pixel.Bgr) << "at " << pixel.X << "," << pixel.Y;
}

std::set<std::string> Edge_Kinds(const TBitmap& bitmap)
{
    std::set<std::string> found;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            const uint32_t bgr = Bgr_At(bitmap, x, y);
            // Red is read from the low byte because the value is already BGR.
            const uint32_t r = bgr & 0xFF, g = bgr >> 8 & 0xFF, b = bgr >> 16;
            if (bgr != 0xFFFFFF && bgr != 0)
                found.insert(r == g && g == b ? "grey" : "coloured");
        }
    return found;
}

TRect Ink_Box(const TBitmap& bitmap, uint32_t background_bgr)
{
    // The box starts inverted (left at the width, right at 0), so the first differing pixel sets
    // all four sides; with none it stays empty and TRect{} is returned.
    TRect box{bitmap.Width(), bitmap.Height(), 0, 0};
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            if (bitmap.Pixel(x, y) != TBitmap::Opaque(background_bgr))
                box = {std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1), std::max(box.Bottom, y + 1)};
    return box.Empty() ? TRect{} : box;
}

std::string Save_To_Gallery(const TBitmap& bitmap, const std::string& name)
{
    // With ORV_BINARY_DIR unset the gallery goes under the current directory.
    const char* binary = std::getenv("ORV_BINARY_DIR");
    const std::filesystem::path folder = std::filesystem::path(binary ? binary : ".") / "gallery";
    std::filesystem::create_directories(folder);
    // The UTF-8 path is copied byte for byte into std::string because std::u8string does not
    // convert to it.
    const std::u8string utf8 = (folder / name).u8string();
    const std::string path(utf8.begin(), utf8.end());
    // A failed write marks the test failed but the path is still returned.
    EXPECT_TRUE(Save_Png(bitmap, path)) << path;
    return path;
}

void Paste_Picture(TBitmap& picture, const TBitmap& piece, TPoint at)
{
    for (int32_t y = 0; y < piece.Height(); ++y)
        for (int32_t x = 0; x < piece.Width(); ++x)
            picture.Set_Pixel(at.X + x, at.Y + y, piece.Pixel(x, y));
}
