#pragma once
// What the user-interface tests share: the pinned fonts, pictures handed to the markup engine through
// its seam, bitmap inspection and the gallery of rendered images.

#include "platform/TBitmap.h"
#include "ui/markup/TqPicture_Source.h"
#include "ui/surface/Geometry.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Makes every Pango surface use only the fonts the set-up installs (DejaVu Sans in its four styles,
// Noto Sans Hebrew and Arabic), so that measurements are the same on every machine. Safe to repeat.
void Pin_Test_Fonts();

// Pictures for the engine: Icons by name (shared, as the icon library's) and Files by path (a new
// copy each load). Installed while it lives; it remembers every path the engine asked to load.
class Test_Pictures : public TqPicture_Source {
public:
    Test_Pictures();
    ~Test_Pictures() override;
    Test_Pictures(const Test_Pictures&) = delete;
    Test_Pictures& operator=(const Test_Pictures&) = delete;

    std::map<std::u16string, TBitmap> Icons;
    std::map<std::u16string, TBitmap> Files;
    std::vector<std::u16string> Loads;

    const TBitmap* Bitmap(const std::u16string& name, bool rtl) override;
    std::unique_ptr<TBitmap> Load_Picture_From_File(const std::u16string& path) override;
};

// A bitmap of one opaque 0x00BBGGRR colour.
TBitmap Solid_Bitmap(int width, int height, uint32_t bgr);
// The 0x00BBGGRR colour of an opaque pixel.
uint32_t Bgr_At(const TBitmap& bitmap, int x, int y);
// Checks the colour of each listed pixel, naming the failing ones.
struct Expected_Pixel {
    int X, Y;
    uint32_t Bgr;
};
void Expect_Pixels(const TBitmap& bitmap, std::initializer_list<Expected_Pixel> pixels);
// The kinds of pixel that black text on white leaves besides those two: "grey" (smoothed edges) and
// "coloured" (sub-pixel edges).
std::set<std::string> Edge_Kinds(const TBitmap& bitmap);
// The smallest rectangle holding every pixel that differs from background; empty when none does.
TRect Ink_Box(const TBitmap& bitmap, uint32_t background_bgr);
// Copies piece onto picture with its top-left corner at `at` (pixels outside picture are dropped).
void Paste_Picture(TBitmap& picture, const TBitmap& piece, TPoint at);
// Writes bitmap as build/gallery/<name> (the build folder from ORV_BINARY_DIR); the path written.
std::string Save_To_Gallery(const TBitmap& bitmap, const std::string& name);
