#include "platform/linux/X11_Wallpaper.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// The picture pixmap seen before the background was made plain; None when there was none.
Pixmap removed_picture = None;

int Ignore_Error(Display*, XErrorEvent*) { return 0; }

Pixmap Picture_Property(Display* display, Window root, const char* name)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    Pixmap picture = None;
    if (XGetWindowProperty(display, root, XInternAtom(display, name, False), 0, 1, False, XA_PIXMAP, &type, &format,
                           &count, &remaining, &data) == Success &&
        data && count == 1 && format == 32)
        picture = Pixmap(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return picture;
}

// The picture a desktop or a setter such as feh or hsetroot published; None when there is none.
Pixmap Published_Picture(Display* display, Window root)
{
    const Pixmap picture = Picture_Property(display, root, "_XROOTPMAP_ID");
    return picture != None ? picture : Picture_Property(display, root, "ESETROOT_PMAP_ID");
}

}  // namespace

bool Os_Root_Background(bool plain)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    auto previous = XSetErrorHandler(Ignore_Error);
    const Window root = DefaultRootWindow(display);
    // X gives no way to read a window's background back, so only a published picture is taken
    // away: what is not published could never be put back, and stays as it is.
    if (plain && removed_picture == None) {
        removed_picture = Published_Picture(display, root);
        if (removed_picture != None)
            XSetWindowBackground(display, root, BlackPixel(display, DefaultScreen(display)));
    } else if (!plain) {
        // After a run that crashed, the picture is the one still published.
        const Pixmap picture = removed_picture != None ? removed_picture : Published_Picture(display, root);
        if (picture != None)
            XSetWindowBackgroundPixmap(display, root, picture);
        removed_picture = None;
    }
    XClearWindow(display, root);
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return true;
}
