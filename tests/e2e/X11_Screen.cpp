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
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return -1;
    const int64_t pixel = int64_t(XGetPixel(image, 0, 0) & 0xFFFFFF);
    XDestroyImage(image);
    return pixel;
}

bool X11_Screen::Show_Desktop_Picture(uint32_t rgb)
{
    auto* display = static_cast<Display*>(Display_);
    if (!display)
        return false;
    const Window root = DefaultRootWindow(display);
    const Pixmap picture = XCreatePixmap(display, root, 8, 8, unsigned(DefaultDepth(display, 0)));
    GC gc = XCreateGC(display, picture, 0, nullptr);
    XSetForeground(display, gc, rgb);
    XFillRectangle(display, picture, gc, 0, 0, 8, 8);
    XFreeGC(display, gc);
    XChangeProperty(display, root, XInternAtom(display, "_XROOTPMAP_ID", False), XA_PIXMAP, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&picture), 1);
    XSetWindowBackgroundPixmap(display, root, picture);
    XClearWindow(display, root);
    XSync(display, False);
    return true;
}
