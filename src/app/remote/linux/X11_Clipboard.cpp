#include "app/remote/linux/X11_Clipboard.h"

#include "platform/Unicode.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>

namespace {

constexpr int Answer_Wait_Ms = 1000;
// The largest text read in one piece (no incremental transfers).
constexpr long Max_Text_Words = 4 * 1024 * 1024;

struct Atoms {
    Atom clipboard, utf8, targets, text, property;
    explicit Atoms(Display* display)
        : clipboard(XInternAtom(display, "CLIPBOARD", False)),
          utf8(XInternAtom(display, "UTF8_STRING", False)),
          targets(XInternAtom(display, "TARGETS", False)),
          text(XInternAtom(display, "TEXT", False)),
          property(XInternAtom(display, "ORV_CLIPBOARD", False))
    {
    }
};

Window Hidden_Window(Display* display)
{
    return XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
}

// Answers one request for the selection with the offered text, or refuses it.
void Answer(Display* display, const Atoms& atoms, const XSelectionRequestEvent& request, const std::string& text)
{
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = request.property ? request.property : request.target;
    if (request.target == atoms.targets) {
        const Atom offered[] = {atoms.targets, atoms.utf8, XA_STRING, atoms.text};
        XChangeProperty(display, request.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offered), 4);
    } else if (request.target == atoms.utf8 || request.target == XA_STRING || request.target == atoms.text) {
        const Atom type = request.target == XA_STRING ? XA_STRING : atoms.utf8;
        XChangeProperty(display, request.requestor, reply.property, type,
                        8, PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    } else {
        reply.property = None;
    }
    XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(display);
}

}  // namespace

X11_Clipboard::X11_Clipboard(std::string display) : display_(std::move(display))
{
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) == 0)
        thread_ = std::thread([this] { Serve(); });
}

X11_Clipboard::~X11_Clipboard()
{
    if (thread_.joinable()) {
        close(wake_[1]);  // the thread ends when the pipe closes
        thread_.join();
        close(wake_[0]);
    }
}

void X11_Clipboard::Set_Text(const std::u16string& text)
{
    {
        std::lock_guard lock(mutex_);
        offered_ = Wide_To_Utf8(text);
    }
    owned_ = true;
    if (wake_[1] >= 0 && write(wake_[1], "o", 1) != 1)
        owned_ = false;
}

std::u16string X11_Clipboard::Text()
{
    if (owned_) {
        std::lock_guard lock(mutex_);
        return Utf8_To_Wide(offered_);
    }
    return Utf8_To_Wide(Read_From_Owner());
}

void X11_Clipboard::Serve()
{
    Display* display = XOpenDisplay(display_.empty() ? nullptr : display_.c_str());
    if (!display)
        return;
    const Atoms atoms(display);
    const Window window = Hidden_Window(display);
    pollfd waits[2] = {{ConnectionNumber(display), POLLIN, 0}, {wake_[0], POLLIN, 0}};
    for (bool open = true; open;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == SelectionRequest) {
                std::lock_guard lock(mutex_);
                Answer(display, atoms, event.xselectionrequest, offered_);
            } else if (event.type == SelectionClear) {
                owned_ = false;
            }
        }
        if (poll(waits, 2, -1) < 0)
            continue;
        char byte = 0;
        if (waits[1].revents & (POLLIN | POLLHUP)) {
            open = read(wake_[0], &byte, 1) == 1;
            if (open) {
                XSetSelectionOwner(display, atoms.clipboard, window, CurrentTime);
                XFlush(display);
            }
        }
    }
    XDestroyWindow(display, window);
    XCloseDisplay(display);
}

std::string X11_Clipboard::Read_From_Owner()
{
    Display* display = XOpenDisplay(display_.empty() ? nullptr : display_.c_str());
    if (!display)
        return {};
    const Atoms atoms(display);
    const Window window = Hidden_Window(display);
    XConvertSelection(display, atoms.clipboard, atoms.utf8, atoms.property, window, CurrentTime);
    XFlush(display);
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Answer_Wait_Ms);
    for (bool answered = false; !answered && std::chrono::steady_clock::now() < deadline;) {
        XEvent event;
        if (!XCheckTypedWindowEvent(display, window, SelectionNotify, &event)) {
            pollfd wait{ConnectionNumber(display), POLLIN, 0};
            poll(&wait, 1, 20);
            continue;
        }
        answered = true;
        if (event.xselection.property == None)
            break;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, atoms.property, 0, Max_Text_Words, True, AnyPropertyType, &type,
                               &format, &count, &after, &data) == Success && data && format == 8)
            text.assign(reinterpret_cast<const char*>(data), count);
        if (data)
            XFree(data);
    }
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return text;
}
