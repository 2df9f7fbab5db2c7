#include "e2e/X11_Screen.h"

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
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return -1;
    const int64_t pixel = int64_t(XGetPixel(image, 0, 0) & 0xFFFFFF);
    XDestroyImage(image);
    return pixel;
}
