#include "tools/agent/Agent_Png.h"

#include "app/remote/Tkvm_Palette.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int Cross = 6;

// Rows of RGB bytes.
std::vector<uint8_t> Rgb_Rows(const Tkvm_Bitmap& screen, int32_t cursor_x, int32_t cursor_y)
{
    const auto& colours = Tkvm_Palette::Colours();
    std::vector<uint8_t> rgb(size_t(screen.Width) * size_t(screen.Height) * 3);
    for (size_t i = 0; i < screen.Pixels.size(); ++i) {
        const uint32_t colour = colours[screen.Pixels[i]];
        rgb[3 * i] = uint8_t(colour >> 16);
        rgb[3 * i + 1] = uint8_t(colour >> 8);
        rgb[3 * i + 2] = uint8_t(colour);
    }
    const auto mark = [&](int32_t x, int32_t y) {
        if (x < 0 || y < 0 || x >= screen.Width || y >= screen.Height)
            return;
        uint8_t* p = rgb.data() + (size_t(y) * size_t(screen.Width) + size_t(x)) * 3;
        p[0] = 255, p[1] = 0, p[2] = 255;
    };
    for (int d = -Cross; d <= Cross; ++d) {
        mark(cursor_x + d, cursor_y);
        mark(cursor_x, cursor_y + d);
    }
    return rgb;
}

}  // namespace

bool Write_Screen_Png(const std::string& path, const Tkvm_Bitmap& screen, int32_t cursor_x, int32_t cursor_y)
{
    if (screen.Width <= 0 || screen.Height <= 0)
        return false;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<uint8_t> rgb = Rgb_Rows(screen, cursor_x, cursor_y);
    std::vector<png_bytep> rows(size_t(screen.Height));
    for (int32_t y = 0; y < screen.Height; ++y)
        rows[size_t(y)] = rgb.data() + size_t(y) * size_t(screen.Width) * 3;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, png_uint_32(screen.Width), png_uint_32(screen.Height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
