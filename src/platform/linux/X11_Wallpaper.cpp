#include "platform/os/Os_Wallpaper.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// The picture pixmap seen before the background was made plain; None when there was none.
Pixmap removed_picture = None;

int Ignore_Error(Display*, XErrorEvent*) { return 0; }

Pixmap Published_Picture(Display* display, Window root)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    Pixmap picture = None;
    if (XGetWindowProperty(display, root, XInternAtom(display, "_XROOTPMAP_ID", False), 0, 1, False, XA_PIXMAP, &type,
                           &format, &count, &remaining, &data) == Success &&
        data && count == 1 && format == 32)
        picture = Pixmap(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return picture;
}

}  // namespace

bool Os_Root_Background(bool plain)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    auto previous = XSetErrorHandler(Ignore_Error);
    const Window root = DefaultRootWindow(display);
    if (plain) {
        removed_picture = Published_Picture(display, root);
        XSetWindowBackground(display, root, BlackPixel(display, DefaultScreen(display)));
    } else if (removed_picture != None) {
        XSetWindowBackgroundPixmap(display, root, removed_picture);
        removed_picture = None;
    }
    XClearWindow(display, root);
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return true;
}
