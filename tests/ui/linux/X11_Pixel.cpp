/*
 * Reads one pixel of the root window, and paints the root window in one colour; each opens its own
 * connection to the display and closes it before returning.
 */
#include "X11_Pixel.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

int64_t X11_Screen_Pixel(int x, int y)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return -1;
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    int64_t pixel = -1;
    if (image) {
        // The mask drops any bits above the colour, so only failure yields -1.
        pixel = int64_t(XGetPixel(image, 0, 0) & 0xFFFFFF);
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return pixel;
}

bool X11_Paint_Root(uint32_t rgb)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XSetWindowBackground(display, DefaultRootWindow(display), rgb);
    XClearWindow(display, DefaultRootWindow(display));
    // The paint is flushed before the connection closes.
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}
