// The frames of a session: palette conversion, the tile scan's edge cases, the bitmap file image,
// the body of each kind of frame, and the agent's reader applying them to its copy of the screen.

#include "app/remote/Tkvm_Frame_Reader.h"
#include "app/remote/Tkvm_Frame_Source.h"
#include "app/remote/Tkvm_Palette.h"
#include "app/remote/Tkvm_Screen_Copy.h"
#include "app/Fake_Desktop.h"
#include "support/Test_Bytes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A cursor position of zeros.
std::string Z8() { return std::string(8, '\0'); }

std::string Body_Of(TqMemoryStream& packet)
{
    TqMemoryStream body;
    packet.SetPosition(4);
    body.Copy_From_MS(packet, packet.GetSize() - 4);
    EXPECT_TRUE(body.DeCompress());
    return Stream_Content(body);
}

// A 1920 x 1080 screen kept as the agent's, then the first n tiles (row by row) changed, each by its
// last pixel, and scanned.
Tkvm_Diff_Result Diff_With_Changed(int n, Tkvm_Screen_Copy& previous, std::vector<uint8_t>& flags)
{
    std::vector<uint32_t> pixels(1920 * 1080, 0);
    previous.Take({pixels.data(), 1920}, 1920, 1080);
    for (int i = 0; i < n; ++i) {
        const int column = i % 60, row = i / 60;
        const int x = std::min(1919, column * 32 + 31), y = std::min(1079, row * 32 + 31);
        pixels[size_t(y) * 1920 + size_t(x)] = 0xFFFFFF;
    }
    return previous.Diff_Tiles({pixels.data(), 1920}, flags);
}

TEST(Kvm_Frames, PaletteHoldsBlackWhiteAndNearestColours)
{
    const auto& colours = Tkvm_Palette::Colours();
    EXPECT_EQ(colours[0], 0u);
    EXPECT_EQ(colours[Tkvm_Palette::Index_Of(0xFFFFFF)], 0xFFFFFFu);
    EXPECT_EQ(colours[Tkvm_Palette::Index_Of(0xFF0000)], 0xFF0000u);
    // Every colour maps to an entry within the palette's step (51 red and blue, 43 green, greys).
    for (uint32_t pixel : {0x123456u, 0x808080u, 0xFEDCBAu, 0x00FF7Fu, 0x7F7F00u}) {
        const uint32_t entry = colours[Tkvm_Palette::Index_Of(pixel)];
        for (int shift : {0, 8, 16})
            EXPECT_LE(std::abs(int(pixel >> shift & 255) - int(entry >> shift & 255)), 30) << std::hex << pixel;
    }
    // A row converts pixel by pixel as Index_Of does, eight at a time or not, up to its last pixel.
    std::vector<uint32_t> row(37);
    for (size_t i = 0; i < row.size(); ++i)
        row[i] = uint32_t(i * 0x9E3779B1u) & 0xFFFFFF;
    row.back() = 0xFFFFFF;  // the last key of the table
    std::vector<uint8_t> indexes(row.size() + 1, 0xAA);
    Tkvm_Palette::Convert_Row(row.data(), indexes.data(), int32_t(row.size()));
    for (size_t i = 0; i < row.size(); ++i)
        EXPECT_EQ(indexes[i], Tkvm_Palette::Index_Of(row[i])) << i;
    EXPECT_EQ(indexes.back(), 0xAA);
}

TEST(Kvm_Frames, TileScanEdgeCasesAtFullHd)
{
    Tkvm_Screen_Copy previous;
    std::vector<uint8_t> flags;
    EXPECT_EQ(Diff_With_Changed(0, previous, flags), qe_No_Change);
    EXPECT_EQ(previous.Indexes().Columns(), 60);
    EXPECT_EQ(previous.Indexes().Rows(), 34);
    EXPECT_EQ(Diff_With_Changed(1361, previous, flags), qe_Too_Many_Tiles);
    // The agent's screen is the new one all the same, up to the last changed tile, (40, 22).
    EXPECT_EQ(previous.Indexes().Row(22 * 32 + 31)[40 * 32 + 31], Tkvm_Palette::Index_Of(0xFFFFFF));
    EXPECT_EQ(Diff_With_Changed(1360, previous, flags), qe_Some_Tiles);
    ASSERT_EQ(flags.size(), 60u * 34);
    EXPECT_EQ(std::count(flags.begin(), flags.end(), 1), 1360);
    EXPECT_EQ(flags[61], 1);    // tile (1, 1)
    EXPECT_EQ(flags[1360], 0);  // the first one left alone
    EXPECT_EQ(previous.Indexes().Row(31)[31], Tkvm_Palette::Index_Of(0xFFFFFF));

    // The last row of tiles is 24 pixels high: its last pixel row counts. A pixel that changes within
    // its palette entry changes no tile, yet is kept: going on to another entry from there does.
    std::vector<uint32_t> pixels(1920 * 1080, 0);
    const Tkvm_Screen_Image image{pixels.data(), 1920};
    previous.Take(image, 1920, 1080);
    uint32_t& last = pixels.back();
    for (const auto& [colour, changed] : std::vector<std::pair<uint32_t, bool>>{
             {0x000001, false}, {0x000001, false}, {0xFFFFFF, true}, {0xFFFFFE, false}, {0x000000, true}}) {
        SCOPED_TRACE(colour);
        last = colour;
        ASSERT_EQ(previous.Diff_Tiles(image, flags), changed ? qe_Some_Tiles : qe_No_Change);
        EXPECT_EQ(flags[59 + 33 * 60], changed);
        EXPECT_EQ(previous.Indexes().Row(1079)[1919], Tkvm_Palette::Index_Of(colour));
    }
}

TEST(Kvm_Frames, BitmapFileImageLayout)
{
    Tkvm_Bitmap bitmap(3, 2);
    bitmap.Pixels = {1, 2, 3, 4, 5, 6};
    TqMemoryStream stream;
    ASSERT_TRUE(Write_Bitmap_File(stream, bitmap));
    const std::string bytes = Stream_Content(stream);
    ASSERT_EQ(bytes.size(), 1078u + 8);
    EXPECT_EQ(bytes.substr(0, 14), std::string("BM\x3E\x04\0\0\0\0\0\0\x36\x04\0\0", 14));
    EXPECT_EQ(bytes.substr(14, 40), std::string("\x28\0\0\0\x03\0\0\0\x02\0\0\0\x01\0\x08\0\0\0\0\0\x08\0\0\0"
                                                 "\0\0\0\0\0\0\0\0\0\x01\0\0\0\0\0\0", 40));
    EXPECT_EQ(bytes.substr(54 + 4 * 251, 8), std::string("\xFF\xFF\xFF\0\x28\x28\x28\0", 8));  // white, a grey
    EXPECT_EQ(bytes.substr(1078), std::string("\x04\x05\x06\0\x01\x02\x03\0", 8));  // bottom row first, padded
    size_t used = 0;
    const auto read = Read_Bitmap_File(bytes, used);
    ASSERT_TRUE(read);
    EXPECT_EQ(used, bytes.size());
    EXPECT_EQ(read->Pixels, bitmap.Pixels);
    // Damaged headers: another depth, a size beyond the bytes, a negative width.
    for (const auto& [offset, value] : std::vector<std::pair<size_t, char>>{{28, 24}, {22, 9}, {21, '\x80'}}) {
        std::string damaged = bytes;
        damaged[offset] = value;
        EXPECT_FALSE(Read_Bitmap_File(damaged, used)) << offset;
    }
}

TEST(Kvm_Frames, FullPartialAndEmptyFramesReachTheAgentsScreen)
{
    Fake_Desktop desktop({{0, 0, 40, 40}, {40, 0, 64, 48}});
    desktop.Paint(40, 0, 64, 48, 0x0000FF);
    desktop.cursor_x = 50;
    Tkvm_Frame_Source frames(desktop);
    frames.Monitor_Index = 1;
    Tkvm_Frame_Reader agent;
    Tkvm_Frame_Info info;

    auto full = frames.Capture_Frame();
    ASSERT_TRUE(full);
    const std::string body = Body_Of(*full);
    EXPECT_EQ(body.substr(0, 2), "\xFF\xFF");
    EXPECT_EQ(body.size(), 2 + 1078 + 64 * 48 + 8u);
    EXPECT_EQ(body.substr(body.size() - 8), std::string("\x0A\0\0\0\x07\0\0\0", 8));  // relative to the monitor
    ASSERT_TRUE(agent.Apply(Stream_Content(*full), info));
    EXPECT_EQ(info.Tiles, -1);
    EXPECT_EQ(agent.Screen.Width, 64);
    EXPECT_EQ(agent.Screen.Row(47)[63], Tkvm_Palette::Index_Of(0x0000FF));

    // Nothing changed, and the cursor cannot be read: 10 bytes.
    desktop.cursor_known = false;
    auto same = frames.Capture_Frame();
    ASSERT_TRUE(same);
    EXPECT_EQ(Body_Of(*same), std::string("\0\0\xD7\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 10));  // -1 - 40, -1 - 0
    ASSERT_TRUE(agent.Apply(Stream_Content(*same), info));
    EXPECT_EQ(info.Tiles, 0);

    // One tile changed: only it is listed, and the agent's copy matches the screen.
    desktop.Paint(40 + 33, 33, 2, 2, 0xFFFFFF);
    auto partial = frames.Capture_Frame();
    ASSERT_TRUE(partial);
    EXPECT_EQ(Body_Of(*partial).substr(0, 6), std::string("\x01\0\x01\0\x01\0", 6));
    ASSERT_TRUE(agent.Apply(Stream_Content(*partial), info));
    EXPECT_EQ(info.Tiles, 1);
    EXPECT_EQ(agent.Screen.Pixels, frames.Previous_Screen()->Pixels);
    EXPECT_EQ(agent.Screen.Row(34)[34], Tkvm_Palette::Index_Of(0xFFFFFF));

    // Most of the screen changed: a full frame again.
    desktop.Paint(40, 0, 64, 48, 0x00FF00);
    auto whole = frames.Capture_Frame();
    ASSERT_TRUE(whole);
    EXPECT_EQ(Body_Of(*whole).substr(0, 2), "\xFF\xFF");
}

// The packet is compressed from the screen image where it lies, row by row: its body must be the
// bitmap file image exactly, padding included, frame after frame through the reused buffers.
TEST(Kvm_Frames, BodiesAreTheBitmapFileImageAtEveryWidth)
{
    for (const int32_t width : {37, 38, 39, 40}) {
        SCOPED_TRACE(width);
        Fake_Desktop desktop({{0, 0, width, 70}});
        Tkvm_Frame_Source frames(desktop);
        const auto expected_body = [&](const Tkvm_Bitmap& image, std::string head) {
            TqMemoryStream bitmap_file;
            EXPECT_TRUE(Write_Bitmap_File(bitmap_file, image));
            return head + Stream_Content(bitmap_file) + std::string("\x05\0\0\0\x07\0\0\0", 8);
        };
        for (const uint32_t colour : {0x102030u, 0xFFFFFFu, 0x00FF00u}) {
            desktop.Paint(0, 0, width, 70, colour);
            auto full = frames.Capture_Frame();
            ASSERT_TRUE(full);
            EXPECT_EQ(Body_Of(*full), expected_body(*frames.Previous_Screen(), "\xFF\xFF"));
        }
        // The last tile of the third row changed: the body carries the image with the others black.
        desktop.Paint(width - 1, 69, 1, 1, 0x0000FF);
        auto partial = frames.Capture_Frame();
        ASSERT_TRUE(partial);
        Tkvm_Bitmap sent(width, 70);
        sent.Copy_Tile(*frames.Previous_Screen(), 1, 2);
        const std::string tile("\x01\0\x01\0\x02\0", 6);
        EXPECT_EQ(Body_Of(*partial), expected_body(sent, tile));
    }
}

// Noise hardly compresses: the packet still holds all of it, and a partial frame of noise too.
TEST(Kvm_Frames, AScreenOfNoiseMakesWholePackets)
{
    Fake_Desktop desktop({{0, 0, 97, 61}});
    uint32_t seed = 1;
    const auto paint_noise = [&](int32_t width) {
        for (int32_t y = 0; y < 61; ++y)
            for (int32_t x = 0; x < width; ++x)
                desktop.Paint(x, y, 1, 1, (seed = seed * 1103515245u + 12345u) >> 8 & 0xFFFFFF);
    };
    paint_noise(97);
    Tkvm_Frame_Source frames(desktop);
    Tkvm_Frame_Reader agent;
    Tkvm_Frame_Info info;
    for (const int32_t width : {97, 32}) {
        paint_noise(width);
        auto packet = frames.Capture_Frame();
        ASSERT_TRUE(packet);
        ASSERT_TRUE(agent.Apply(Stream_Content(*packet), info));
        EXPECT_EQ(agent.Screen.Pixels, frames.Previous_Screen()->Pixels);
    }
    EXPECT_EQ(info.Tiles, 2);  // the first column of tiles
}

TEST(Kvm_Frames, ACaptureErrorGivesNothingAndAFullFrameAfter)
{
    Fake_Desktop desktop;
    Tkvm_Frame_Source frames(desktop);
    ASSERT_TRUE(frames.Capture_Frame());
    frames.Monitor_Index = 1;  // one monitor only
    EXPECT_FALSE(frames.Capture_Frame());
    EXPECT_FALSE(frames.Previous_Screen());
    frames.Monitor_Index = 0;
    desktop.fail_capture = true;
    EXPECT_FALSE(frames.Capture_Frame());
    desktop.fail_capture = false;
    auto next = frames.Capture_Frame();
    ASSERT_TRUE(next);
    EXPECT_EQ(Body_Of(*next).substr(0, 2), "\xFF\xFF");
}

TEST(Kvm_Frames, TheReaderRefusesDamagedPackets)
{
    Fake_Desktop desktop;
    Tkvm_Frame_Source frames(desktop);
    auto full = frames.Capture_Frame();
    const std::string good = Stream_Content(*full);
    Tkvm_Frame_Reader agent;
    Tkvm_Frame_Info info;
    // A partial frame before any full one names tiles outside the (empty) screen.
    EXPECT_FALSE(agent.Apply_Body(std::string("\x01\0\0\0\0\0", 6) + Z8(), info));
    EXPECT_FALSE(agent.Apply(good.substr(0, good.size() - 1), info));  // length disagrees
    std::string wrong_trailer = good;
    wrong_trailer[good.size() - 5] = '\x7F';  // claims 2 GiB
    EXPECT_FALSE(agent.Apply(wrong_trailer, info));
    EXPECT_FALSE(agent.Apply_Body(std::string("\x05\0", 2) + Z8(), info));  // five tiles, none listed
    EXPECT_FALSE(agent.Apply_Body(std::string("\xFE\xFF", 2) + Z8(), info)); // no such count
    EXPECT_TRUE(agent.Apply(good, info));
    EXPECT_EQ(agent.Screen.Width, 64);
}

}  // namespace
