/*
 * Reads back and paints the root window of the X display over one connection, opened by
 * XOpenDisplay in the constructor and closed in the destructor. Each method casts the stored
 * pointer back to Display and gives -1, an empty vector, 0 or false when that open failed. Reads
 * copy the wanted rectangle into a temporary XImage in ZPixmap form and take each pixel from it,
 * so a read costs one round trip however large the rectangle.
 */
#include "e2e/X11_Screen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

X11_Screen::X11_Screen() : Display_(XOpenDisplay(nullptr)) {}

X11_Screen::~X11_Screen()
{
    if (Display_)
        XCloseDisplay(static_cast<Display*>(Display_));
}

int64_t X11_Screen::Pixel(int x, int y)
{
    auto* display = static_cast<Display*>(Display_);
    if (!display)
        return -1;
    // A 1×1 rectangle is enough for one pixel; a null image is turned into -1 rather than read.
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return -1;
    // Only the low 24 bits are kept, the 0x00RRGGBB form the header promises: a pixel value of
    // 0xFF336699 gives 0x336699.
    const int64_t pixel = int64_t(XGetPixel(image, 0, 0) & 0xFFFFFF);
    XDestroyImage(image);
    return pixel;
}

std::vector<uint32_t> X11_Screen::Pixels(int x, int y, int width, int height)
{
    auto* display = static_cast<Display*>(Display_);
    if (!display || width <= 0 || height <= 0)
        return {};
    XImage* image =
        XGetImage(display, DefaultRootWindow(display), x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image)
        return {};
    // Row by row, so the pixel at (column, row) sits at row * width + column: with width 3, (2, 1)
    // is at index 5.
    std::vector<uint32_t> pixels;
    pixels.reserve(size_t(width) * size_t(height));
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            pixels.push_back(uint32_t(XGetPixel(image, column, row) & 0xFFFFFF));
    XDestroyImage(image);
    return pixels;
}

int X11_Screen::Width()
{
    auto* display = static_cast<Display*>(Display_);
    return display ? DisplayWidth(display, DefaultScreen(display)) : 0;
}

int X11_Screen::Height()
{
    auto* display = static_cast<Display*>(Display_);
    return display ? DisplayHeight(display, DefaultScreen(display)) : 0;
}

bool X11_Screen::Show_Desktop_Picture(uint32_t rgb)
{
    auto* display = static_cast<Display*>(Display_);
    if (!display)
        return false;
    const Window root = DefaultRootWindow(display);
    // An 8×8 pixmap of the screen's depth is enough: X tiles a background pixmap across the whole
    // root window.
    const Pixmap picture = XCreatePixmap(display, root, 8, 8, unsigned(DefaultDepth(display, 0)));
    GC gc = XCreateGC(display, picture, 0, nullptr);
    XSetForeground(display, gc, rgb);
    XFillRectangle(display, picture, gc, 0, 0, 8, 8);
    XFreeGC(display, gc);
    // The pixmap's id goes into _XROOTPMAP_ID as one 32-bit item; the pixmap is not freed here, so
    // it lives as long as the connection.
    XChangeProperty(display, root, XInternAtom(display, "_XROOTPMAP_ID", False), XA_PIXMAP, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&picture), 1);
    XSetWindowBackgroundPixmap(display, root, picture);
    XClearWindow(display, root);
    // XSync waits until the server has drawn, so a Pixel read straight after sees the new colour.
    XSync(display, False);
    return true;
}
