/*
 * Lists top-level X11 windows and brings one to the front. Each public call opens a TqX_Session,
 * which connects to $DISPLAY and swallows X errors until it is destroyed. Os_Top_Windows walks the
 * window manager's _NET_CLIENT_LIST, or the root's children when that list is missing, and reads a
 * pid and title for each window. Pids come from _NET_WM_PID when the window's machine matches this
 * host, else from the XRes extension. Os_Bring_To_Front maps and raises a window and asks the
 * window manager, through client messages sent to the root, to maximize it, flag it and activate
 * it.
 */
#include "platform/os/Os_Processes.h"

#include "platform/Unicode.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>

#include <unistd.h>

#include <memory>
#include <string_view>

namespace {

// XGetWindowProperty counts this length in 4-byte units, so a read stops at 65536 of them and
// count holds only what was returned.
constexpr long Max_Property_Items = 1 << 16;

// X errors for windows that vanish while they are looked at are expected; without this handler Xlib
// would end the process.
int Ignore_Error(Display*, XErrorEvent*) { return 0; }

// The display of $DISPLAY for one search, with the error handler installed meanwhile.
class TqX_Session {
public:
    // The handler is only swapped in when the display opened, and previous_ keeps the one to
    // restore.
    TqX_Session() : display_(XOpenDisplay(nullptr)), previous_(display_ ? XSetErrorHandler(Ignore_Error) : nullptr) {}
    ~TqX_Session()
    {
        if (!display_)
            return;
        // Syncs first so errors from requests still queued are handled by Ignore_Error before the
        // old handler returns.
        XSync(display_, False);
        XSetErrorHandler(previous_);
        XCloseDisplay(display_);
    }
    TqX_Session(const TqX_Session&) = delete;
    TqX_Session& operator=(const TqX_Session&) = delete;

    Display* Get() const { return display_; }
    Window Root() const { return DefaultRootWindow(display_); }
    Atom Atom_Of(const char* name) const { return XInternAtom(display_, name, False); }

private:
    Display* display_;
    int (*previous_)(Display*, XErrorEvent*);
};

struct Free_X {
    void operator()(unsigned char* data) const { XFree(data); }
};
using X_Data = std::unique_ptr<unsigned char, Free_X>;

// A property's items (of format 8 or 32) and their count; empty when it is missing.
X_Data Property(const TqX_Session& x, Window window, Atom property, Atom type, unsigned long& count)
{
    Atom actual_type = None;
    int format = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    count = 0;
    // Failure or a missing property gives null with count 0; otherwise count is the number of
    // items, and for format 32 each item is a C long in the returned data.
    if (XGetWindowProperty(x.Get(), window, property, 0, Max_Property_Items, False, type, &actual_type, &format,
                           &count, &remaining, &data) != Success || !data) {
        count = 0;
        return nullptr;
    }
    return X_Data(data);
}

std::u16string Title_Of(const TqX_Session& x, Window window)
{
    unsigned long count = 0;
    // _NET_WM_NAME in UTF8_STRING is tried first; its format is 8, so count is a byte count here.
    X_Data name = Property(x, window, x.Atom_Of("_NET_WM_NAME"), x.Atom_Of("UTF8_STRING"), count);
    if (name && count > 0)
        return Utf8_To_Wide(std::string_view(reinterpret_cast<const char*>(name.get()), count));
    // WM_NAME is Latin-1 (STRING): each byte is the character of that code.
    name = Property(x, window, XA_WM_NAME, AnyPropertyType, count);
    // A window with neither property gets an empty title.
    return name ? std::u16string(name.get(), name.get() + count) : std::u16string();
}

// True when the window says it was made on this machine: a process id means nothing elsewhere.
bool Made_Here(const TqX_Session& x, Window window)
{
    char host[256] = {};
    // The buffer is zeroed and one byte is held back, so the name stays terminated even when
    // gethostname truncates it.
    if (gethostname(host, sizeof host - 1) != 0 || !host[0])
        return false;
    unsigned long count = 0;
    X_Data machine = Property(x, window, XA_WM_CLIENT_MACHINE, XA_STRING, count);
    // The bytes of WM_CLIENT_MACHINE must equal the host name exactly; without that property the
    // pid is not trusted.
    return machine && std::string_view(reinterpret_cast<const char*>(machine.get()), count) == host;
}

TqProcess_Id Pid_Of(const TqX_Session& x, Window window)
{
    unsigned long count = 0;
    X_Data pid = Property(x, window, x.Atom_Of("_NET_WM_PID"), XA_CARDINAL, count);
    // _NET_WM_PID must be a single CARDINAL, which Xlib returns as a C long.
    if (pid && count == 1 && Made_Here(x, window))
        return TqProcess_Id(*reinterpret_cast<unsigned long*>(pid.get()));
    // Without a property to trust, the X server knows which client made the window and that client's process.
    XResClientIdSpec wanted{window, XRES_CLIENT_ID_PID_MASK};
    long found = 0;
    XResClientIdValue* values = nullptr;
    pid_t owner = 0;
    // Any XRes failure, or no positive pid among the returned ids, leaves owner at 0.
    if (XResQueryClientIds(x.Get(), 1, &wanted, &found, &values) == Success) {
        // Stops at the first positive pid.
        for (long i = 0; i < found && owner <= 0; ++i)
            owner = XResGetClientPid(&values[i]);
        XResClientIdsDestroy(found, values);
    }
    // 0 stands for an unknown process.
    return owner > 0 ? owner : 0;
}

std::vector<Window> Client_Windows(const TqX_Session& x)
{
    unsigned long count = 0;
    // The window manager's list of managed clients is preferred.
    X_Data list = Property(x, x.Root(), x.Atom_Of("_NET_CLIENT_LIST"), XA_WINDOW, count);
    if (list && count > 0) {
        const auto* windows = reinterpret_cast<const unsigned long*>(list.get());
        return std::vector<Window>(windows, windows + count);
    }
    // Without _NET_CLIENT_LIST, the root's direct children are taken as they are.
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int child_count = 0;
    std::vector<Window> windows;
    if (XQueryTree(x.Get(), x.Root(), &root, &parent, &children, &child_count) && children) {
        windows.assign(children, children + child_count);
        XFree(children);
    }
    return windows;
}

// Sends an EWMH client message about the window to the root with the substructure redirect and
// notify masks, the form a window manager receives such requests in.
void Send_Root_Message(const TqX_Session& x, Window window, const char* type, long a, long b, long c)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = x.Atom_Of(type);
    event.xclient.format = 32;
    event.xclient.data.l[0] = a;
    event.xclient.data.l[1] = b;
    event.xclient.data.l[2] = c;
    XSendEvent(x.Get(), x.Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

}  // namespace

std::optional<std::vector<TqTop_Window>> Os_Top_Windows()
{
    // No display gives nullopt, so callers can tell an unreadable list from an empty one.
    TqX_Session x;
    if (!x.Get())
        return std::nullopt;
    std::vector<TqTop_Window> windows;
    for (Window window : Client_Windows(x))
        windows.push_back({window, Pid_Of(x, window), Title_Of(x, window)});
    return windows;
}

TqProcess_Id Os_Window_Pid(TqWindow window)
{
    TqX_Session x;
    // Without a display the pid is 0, as for an unknown process.
    return x.Get() ? Pid_Of(x, Window(window)) : 0;
}

void Os_Bring_To_Front(TqWindow target)
{
    TqX_Session x;
    if (!x.Get())
        return;
    const Window window = Window(target);
    // In _NET_WM_STATE, action 1 adds the named states; in _NET_ACTIVE_WINDOW, source 1 marks the
    // request as coming from an application.
    constexpr long Add = 1, From_Application = 1;
    XMapRaised(x.Get(), window);
    Send_Root_Message(x, window, "_NET_WM_STATE", Add, long(x.Atom_Of("_NET_WM_STATE_MAXIMIZED_VERT")),
                      long(x.Atom_Of("_NET_WM_STATE_MAXIMIZED_HORZ")));
    Send_Root_Message(x, window, "_NET_WM_STATE", Add, long(x.Atom_Of("_NET_WM_STATE_DEMANDS_ATTENTION")), 0);
    // CurrentTime is passed as the request's timestamp.
    Send_Root_Message(x, window, "_NET_ACTIVE_WINDOW", From_Application, CurrentTime, 0);
}
