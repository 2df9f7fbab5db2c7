// The platform's PNG and JPEG decoders (libpng and libjpeg on Linux, WIC on Windows) on the same fixed
// files: what they decode, and what they refuse before allocating for it.

#include "Allocation_Probe.h"
#include "Picture_Bytes.h"
#include "platform/pictures/Picture_Decoders.h"
#include "platform/pictures/Picture_Headers.h"

#include <gtest/gtest.h>

#include <functional>
#include <iomanip>

namespace {

using Decoder = std::function<std::unique_ptr<TBitmap>(std::span<const uint8_t>)>;

// Keep gives premultiplied colours, so a fully transparent pixel reads as 0. Over_White composites
// onto white and gives only opaque pixels.
const Decoder Png_Kept = [](std::span<const uint8_t> bytes) { return Decode_Png(bytes, TqPng_Alpha::Keep); };
const Decoder Png_Over_White = [](std::span<const uint8_t> bytes) {
    return Decode_Png(bytes, TqPng_Alpha::Over_White);
};
// Decode_Jpeg already fits the Decoder signature, so it is stored as it is.
const Decoder Jpeg = Decode_Jpeg;

// Each channel of argb within tolerance of expected.
bool Near(uint32_t argb, uint32_t expected, int tolerance)
{
    for (int shift : {0, 8, 16, 24})
        if (std::abs(int((argb >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

struct Pixel {
    int X, Y;
    uint32_t Argb;
};

TEST(Picture_Decoders, GivePremultipliedArgbOfEveryKindOfFile)
{
    // For the half-transparent blue pixel, alpha 128 premultiplies blue to 0x80, giving
    // 0x80000080. Over white, red and green become 255 × 127 / 255 = 127, so the pixel reads
    // 0xFF7F7FFF.
    struct Case {
        const char* what;
        Decoder decode;
        const Picture_Bytes& file;
        int width, height;
        std::vector<Pixel> pixels;
        int tolerance;  // a JPEG's colours are only near what was encoded, and decoders round differently
    } cases[] = {
        {"RGBA kept", Png_Kept, Rgba_Png(), 2, 2, {{0, 0, 0xFFFF0000u}, {1, 0, 0}, {0, 1, 0x80000080u}, {1, 1, ~0u}}, 0},
        {"RGBA over white", Png_Over_White, Rgba_Png(), 2, 2,
         {{0, 0, 0xFFFF0000u}, {1, 0, ~0u}, {0, 1, 0xFF7F7FFFu}, {1, 1, ~0u}}, 0},
        {"palette kept", Png_Kept, Palette_Png(), 2, 1, {{0, 0, 0}, {1, 0, 0xFFFF0000u}}, 0},
        {"palette over white", Png_Over_White, Palette_Png(), 2, 1, {{0, 0, ~0u}, {1, 0, 0xFFFF0000u}}, 0},
        {"colour JPEG", Jpeg, Halves_Jpeg(), 16, 8, {{3, 4, 0xFFFF0000u}, {12, 4, 0xFF0000FFu}}, 24},
        {"grey JPEG", Jpeg, Grey_Jpeg(), 8, 8, {{0, 0, 0xFF808080u}, {7, 7, 0xFF808080u}}, 2},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<TBitmap> bitmap = c.decode(c.file);
        // ASSERT rather than EXPECT, because the next lines dereference the bitmap; a failure ends
        // the test at this case.
        ASSERT_NE(bitmap, nullptr) << c.what;
        EXPECT_EQ(bitmap->Width(), c.width) << c.what;
        EXPECT_EQ(bitmap->Height(), c.height) << c.what;
        for (const Pixel& pixel : c.pixels)
            EXPECT_TRUE(Near(bitmap->Pixel(pixel.X, pixel.Y), pixel.Argb, c.tolerance))
                << c.what << " at " << pixel.X << "," << pixel.Y << ": " << std::hex << bitmap->Pixel(pixel.X, pixel.Y);
    }
}

// Keeps the first size bytes; size must not exceed bytes.size().
Picture_Bytes Cut(const Picture_Bytes& bytes, size_t size) { return Picture_Bytes(bytes.begin(), bytes.begin() + long(size)); }

Picture_Bytes With_Byte(Picture_Bytes bytes, size_t at, uint8_t value)
{
    // at() throws std::out_of_range for an offset past the end instead of writing there.
    bytes.at(at) = value;
    return bytes;
}

TEST(Picture_Decoders, RefuseDamagedFilesAndFalseSizesBeforeAllocating)
{
    // The false sizes cover three kinds: wider than a bitmap, larger in total than a bitmap, and
    // within both but far beyond what the few bytes of pixel data could fill. Each must be
    // refused, like the cut and damaged files.
    const Picture_Bytes& png = Rgba_Png();
    const Picture_Bytes& jpeg = Halves_Jpeg();
    struct Case {
        const char* what;
        Decoder decode;
        Picture_Bytes file;
    } cases[] = {
        {"empty PNG", Png_Kept, {}},
        {"PNG signature only", Png_Kept, Cut(png, 8)},
        {"PNG cut in its pixel data", Png_Kept, Cut(png, 50)},
        {"PNG with a damaged pixel chunk", Png_Kept, With_Byte(png, 45, 0x00)},
        {"PNG wider than a bitmap", Png_Kept, With_Png_Size(png, 65536, 1)},
        {"PNG larger than a bitmap", Png_Over_White, With_Png_Size(png, 65535, 65535)},
        {"PNG claiming more than its bytes hold", Png_Kept, With_Png_Size(png, 8000, 8000)},
        {"PNG of no rows", Png_Kept, With_Png_Size(png, 2, 0)},
        {"JPEG given as PNG", Png_Kept, jpeg},
        {"empty JPEG", Jpeg, {}},
        {"JPEG cut in its tables", Jpeg, Cut(jpeg, 150)},
        {"JPEG cut in its scan", Jpeg, Cut(jpeg, jpeg.size() - 8)},
        {"JPEG larger than a bitmap", Jpeg, With_Jpeg_Size(jpeg, 65535, 65535)},
        {"JPEG claiming more than its bytes hold", Jpeg, With_Jpeg_Size(jpeg, 4000, 4000)},
        {"JPEG of no rows", Jpeg, With_Jpeg_Size(jpeg, 16, 0)},
        {"PNG given as JPEG", Jpeg, png},
    };
    for (const Case& c : cases) {
        // A fresh probe for each case, so what it records belongs to this decode alone.
        Allocation_Probe probe;
        // With 8000 x 8000 at four bytes a pixel, a buffer of 256,000,000 bytes would show; the
        // bound of 65536 catches any such request.
        EXPECT_EQ(c.decode(c.file), nullptr) << c.what;
        // Nothing near the claimed size is ever asked for.
        EXPECT_LT(probe.Largest(), 65536u) << c.what;
    }
}

TEST(Picture_Headers, ReadTheClaimedSizeOrNone)
{
    // The header readers report the claimed size without judging it, so 70000 x 3 comes back as
    // written. A cut file, a file of the other kind, or a JPEG that reaches a scan without a frame
    // header gives none.
    struct Case {
        const char* what;
        std::optional<TqPicture_Size> size;
        int64_t width, height;  // 0 x 0: none
    } cases[] = {
        {"PNG", Png_Header_Size(Rgba_Png()), 2, 2},
        {"PNG claim", Png_Header_Size(With_Png_Size(Rgba_Png(), 70000, 3)), 70000, 3},
        {"PNG without its header chunk", Png_Header_Size(Cut(Rgba_Png(), 20)), 0, 0},
        {"JPEG as PNG", Png_Header_Size(Grey_Jpeg()), 0, 0},
        {"JPEG", Jpeg_Header_Size(Halves_Jpeg()), 16, 8},
        {"JPEG claim", Jpeg_Header_Size(With_Jpeg_Size(Grey_Jpeg(), 300, 200)), 300, 200},
        {"JPEG cut before its frame header", Jpeg_Header_Size(Cut(Grey_Jpeg(), 90)), 0, 0},
        // The start of the image, then straight to a scan.
        {"JPEG without a frame header", Jpeg_Header_Size(Picture_Bytes{0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x08, 1, 1, 0, 0}), 0, 0},
        {"PNG as JPEG", Jpeg_Header_Size(Rgba_Png()), 0, 0},
    };
    for (const Case& c : cases) {
        // A width of 0 in a row stands for none, so the optional must be set exactly when a width
        // is expected.
        ASSERT_EQ(c.size.has_value(), c.width != 0) << c.what;
        if (c.size) {
            EXPECT_EQ(c.size->Width, c.width) << c.what;
            EXPECT_EQ(c.size->Height, c.height) << c.what;
        }
    }
}

}  // namespace
