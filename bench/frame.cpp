// The frames of a remote-control session at 1920 x 1080 on an Xvfb server of the benchmark's own:
// the XShm copy, the palette conversion, the tile scan and whole packets (full, and partial with
// 10% of the tiles changed), beside a plain copy of the screen image and stock zlib level 4 of the
// same full-frame body, in one run. Processor time throughout (one thread; the X server's share of a
// copy is not counted, so the copy is also shown in wall time).

#include "Bench_Report.h"
#include "app/remote/Tkvm_Frame_Source.h"
#include "app/remote/Tkvm_Palette.h"
#include "app/remote/Tkvm_Screen_Copy.h"
#include "app/remote/linux/X11_Desktop.h"
#include "support/Xvfb_Display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int Width = 1920;
constexpr int Height = 1080;

// A desktop in memory whose screen the benchmark changes between frames.
class Memory_Desktop : public Tkvm_Desktop {
public:
    Memory_Desktop() : pixels(size_t(Width) * Height) {}
    std::vector<Tkvm_Monitor> Monitors() override { return {{0, 0, Width, Height}}; }
    int32_t Primary_Monitor() override { return 0; }
    Tkvm_Screen_Image Capture(const Tkvm_Monitor&) override { return {pixels.data(), Width}; }
    bool Cursor_Position(int32_t& x, int32_t& y) override
    {
        x = y = 100;
        return true;
    }
    // No input in a benchmark.
    void Move_Pointer(int32_t, int32_t) override {}
    void Press_Button(Tkvm_Button, bool) override {}
    void Turn_Wheel(int32_t) override {}
    void Press_Key(uint8_t, bool) override {}
    Tkvm_Keyboard_State Keyboard_State() override { return {}; }
    std::u16string Clipboard_Text() override { return {}; }
    void Set_Clipboard_Text(const std::u16string&) override {}
    std::string Host_Name() override { return {}; }

    std::vector<uint32_t> pixels;
};

// Something like a desktop: bands of colour with text-like noise on them.
void Paint_Desktop(std::vector<uint32_t>& pixels, uint32_t seed)
{
    std::mt19937 random(seed);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const uint32_t band = uint32_t((y / 90) * 0x203040 + (x / 240) * 0x102010) & 0xFFFFFF;
            pixels[size_t(y) * Width + size_t(x)] = (random() % 7 == 0) ? 0x202020 : band;
        }
}

// Changes every tenth tile (by index) of the memory desktop.
void Change_Tenth_Of_Tiles(std::vector<uint32_t>& pixels, uint32_t colour)
{
    const int columns = (Width + 31) / 32, rows = (Height + 31) / 32;
    for (int tile = 0; tile < columns * rows; tile += 10) {
        const int x = (tile % columns) * 32 + 5, y = (tile / columns) * 32 + 5;
        if (y < Height && x < Width)
            pixels[size_t(y) * Width + size_t(x)] = colour;
    }
}

struct Screen {
    std::unique_ptr<Xvfb_Display> display;
    std::unique_ptr<X11_Desktop> desktop;

    Screen()
    {
        display = std::make_unique<Xvfb_Display>(Width, Height);
        if (!display->Started())
            return;
        desktop = std::make_unique<X11_Desktop>(display->Name());
        Show_Desktop_Image();
    }

    // Puts the painted desktop on the root window.
    void Show_Desktop_Image() const
    {
        Display* x = XOpenDisplay(display->Name().c_str());
        if (!x)
            return;
        std::vector<uint32_t> pixels(size_t(Width) * Height);
        Paint_Desktop(pixels, 1);
        XImage* image = XCreateImage(x, DefaultVisual(x, 0), 24, ZPixmap, 0, reinterpret_cast<char*>(pixels.data()),
                                     Width, Height, 32, 0);
        const Window root = DefaultRootWindow(x);
        const Pixmap pixmap = XCreatePixmap(x, root, Width, Height, 24);
        XPutImage(x, pixmap, DefaultGC(x, 0), image, 0, 0, 0, 0, Width, Height);
        XSetWindowBackgroundPixmap(x, root, pixmap);
        XClearWindow(x, root);
        XSync(x, False);
        image->data = nullptr;
        XDestroyImage(image);
        XCloseDisplay(x);
    }
};

Screen& The_Screen()
{
    static Screen screen;
    return screen;
}

void BM_Xshm_Copy(benchmark::State& state)
{
    if (!The_Screen().desktop)
        return state.SkipWithError("no X server");
    for (auto _ : state)
        benchmark::DoNotOptimize(The_Screen().desktop->Capture({0, 0, Width, Height}).Pixels);
}
BENCHMARK(BM_Xshm_Copy)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_Baseline_Memcpy(benchmark::State& state)
{
    std::vector<uint32_t> from(size_t(Width) * Height, 0x123456), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::DoNotOptimize(to.data());
    }
}
BENCHMARK(BM_Baseline_Memcpy)->Unit(benchmark::kMillisecond);

void BM_Palette_Conversion(benchmark::State& state)
{
    std::vector<uint32_t> pixels(size_t(Width) * Height);
    Paint_Desktop(pixels, 2);
    std::vector<uint8_t> indexes(pixels.size());
    for (auto _ : state) {
        Tkvm_Palette::Convert_Row(pixels.data(), indexes.data(), int32_t(pixels.size()));
        benchmark::DoNotOptimize(indexes.data());
    }
}
BENCHMARK(BM_Palette_Conversion)->Unit(benchmark::kMillisecond);

void BM_Tile_Scan_Unchanged(benchmark::State& state)
{
    std::vector<uint32_t> pixels(size_t(Width) * Height);
    Paint_Desktop(pixels, 4);
    Tkvm_Screen_Copy previous;
    previous.Take({pixels.data(), Width}, Width, Height);
    std::vector<uint8_t> flags;
    for (auto _ : state)
        benchmark::DoNotOptimize(previous.Diff_Tiles({pixels.data(), Width}, flags));
}
BENCHMARK(BM_Tile_Scan_Unchanged)->Unit(benchmark::kMicrosecond);

// Two different desktops in turn: every tile changes, as in a full-screen flip, which the scan
// finds only after converting the whole screen.
void BM_Tile_Scan_All_Changed(benchmark::State& state)
{
    std::vector<uint32_t> one(size_t(Width) * Height), other(one.size());
    Paint_Desktop(one, 4);
    for (size_t i = 0; i < other.size(); ++i)
        other[i] = one[i] ^ 0xFFFFFF;
    Tkvm_Screen_Copy previous;
    previous.Take({one.data(), Width}, Width, Height);
    std::vector<uint8_t> flags;
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        benchmark::DoNotOptimize(previous.Diff_Tiles({(flip ? other : one).data(), Width}, flags));
    }
}
BENCHMARK(BM_Tile_Scan_All_Changed)->Unit(benchmark::kMillisecond);

void BM_Full_Packet_Xvfb(benchmark::State& state)
{
    if (!The_Screen().desktop)
        return state.SkipWithError("no X server");
    Tkvm_Frame_Source frames(*The_Screen().desktop);
    size_t bytes = 0;
    for (auto _ : state) {
        frames.Forget_Screen();
        bytes = size_t(frames.Capture_Frame()->GetSize());
    }
    state.counters["packet_bytes"] = double(bytes);
}
BENCHMARK(BM_Full_Packet_Xvfb)->Unit(benchmark::kMillisecond);

void BM_Partial_Packet_Ten_Percent(benchmark::State& state)
{
    Memory_Desktop desktop;
    Paint_Desktop(desktop.pixels, 3);
    Tkvm_Frame_Source frames(desktop);
    frames.Capture_Frame();
    // White and black in turn, which no palette can give the same index: every frame changes.
    uint32_t colour = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        colour ^= 0xFFFFFF;
        Change_Tenth_Of_Tiles(desktop.pixels, colour);
        state.ResumeTiming();
        bytes = size_t(frames.Capture_Frame()->GetSize());
    }
    state.counters["packet_bytes"] = double(bytes);
}
BENCHMARK(BM_Partial_Packet_Ten_Percent)->Unit(benchmark::kMillisecond);

// Stock zlib level 4 of the body of a full frame of the same desktop.
void BM_Baseline_Zlib4_Full_Body(benchmark::State& state)
{
    Memory_Desktop desktop;
    Paint_Desktop(desktop.pixels, 3);
    Tkvm_Bitmap bitmap(Width, Height);
    Tkvm_Palette::Convert_Row(desktop.pixels.data(), bitmap.Pixels.data(), int32_t(bitmap.Pixels.size()));
    TqMemoryStream body;
    body.Write_Value<int16_t>(-1);
    Write_Bitmap_File(body, bitmap);
    std::vector<uint8_t> out(compressBound(uLong(body.GetSize())));
    for (auto _ : state) {
        uLongf size = uLongf(out.size());
        compress2(out.data(), &size, body.Memory(), uLong(body.GetSize()), 4);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_Baseline_Zlib4_Full_Body)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return Run_Benchmarks(argc, argv, [](const Bench_Reporter& reporter) {
        const auto ms = [&](const char* name) { return reporter.Cpu_Seconds(name) * 1e3; };
        Print_Comparison("XShm copy of 1920 x 1080 (wall, the X server's work included)",
                         reporter.Real_Seconds("BM_Xshm_Copy") * 1e3, "memcpy of the same 8 MB",
                         ms("BM_Baseline_Memcpy"), "ms", "no target set");
        Print_Comparison("palette conversion of 1920 x 1080", ms("BM_Palette_Conversion"), "memcpy of the 32-bit image",
                         ms("BM_Baseline_Memcpy"), "ms", "no target set");
        Print_Comparison("tile scan of an unchanged 1920 x 1080 frame", ms("BM_Tile_Scan_Unchanged"),
                         "memcpy of the 32-bit image", ms("BM_Baseline_Memcpy"), "ms", "target: under 0.5 ms");
        Print_Comparison("tile scan of a 1920 x 1080 frame whose every tile changed", ms("BM_Tile_Scan_All_Changed"),
                         "palette conversion of the frame", ms("BM_Palette_Conversion"), "ms", "no target set");
        Print_Comparison("full packet: XShm copy, conversion, bitmap file image, compression",
                         ms("BM_Full_Packet_Xvfb"),
                         "stock zlib level 4 of the same body", ms("BM_Baseline_Zlib4_Full_Body"), "ms",
                         "target: under 10 ms");
        Print_Comparison("partial packet, 10% of the tiles changed", ms("BM_Partial_Packet_Ten_Percent"),
                         "stock zlib level 4 of a full body", ms("BM_Baseline_Zlib4_Full_Body"), "ms",
                         "target: under 5 ms");
    });
}
