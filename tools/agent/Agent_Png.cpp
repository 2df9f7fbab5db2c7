/*
 * Renders the agent's screen copy as an opaque picture through the frames' palette, draws a
 * magenta cross centred on the cursor and saves it as a PNG file. An empty screen is refused
 * before any picture is built.
 */
#include "tools/agent/Agent_Png.h"

#include "platform/pictures/Png_Writer.h"
#include "tools/agent/Agent_Tiles.h"

namespace {

// Arm length of the cursor's cross: 13 pixels each way, from -6 to +6 around the cursor.
constexpr int Cross = 6;
constexpr uint32_t Opaque = 0xFF000000;

// The screen through the palette, opaque, with the cursor's cross in magenta.
TBitmap Screen_Picture(const Tkvm_Bitmap& screen, int32_t cursor_x, int32_t cursor_y)
{
    TBitmap picture(screen.Width, screen.Height);
    Convert_Area(screen, {0, 0, screen.Width, screen.Height}, picture.Pixels(), screen.Width);
    // Convert_Area leaves the alpha byte zero, so the alpha byte is set on every pixel.
    for (int i = 0; i < screen.Width * screen.Height; ++i)
        picture.Pixels()[i] |= Opaque;
    for (int d = -Cross; d <= Cross; ++d) {
        picture.Set_Pixel(cursor_x + d, cursor_y, Opaque | 0xFF00FF);
        picture.Set_Pixel(cursor_x, cursor_y + d, Opaque | 0xFF00FF);
    }
    return picture;
}

}  // namespace

bool Write_Screen_Png(const std::string& path, const Tkvm_Bitmap& screen, int32_t cursor_x, int32_t cursor_y)
{
    if (screen.Width <= 0 || screen.Height <= 0)
        return false;
    return Save_Png(Screen_Picture(screen, cursor_x, cursor_y), path);
}
