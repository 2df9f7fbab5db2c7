#include "app/remote/linux/X11_Damage_Watch.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

X11_Damage_Watch::X11_Damage_Watch(const std::string& display, std::function<void()> damaged)
    : damaged_(std::move(damaged))
{
    display_ = XOpenDisplay(display.empty() ? nullptr : display.c_str());
    if (!display_)
        return;
    int damage_error = 0;
    if (!XDamageQueryExtension(display_, &damage_event_, &damage_error) || pipe2(wake_, O_CLOEXEC) != 0) {
        XCloseDisplay(display_);
        display_ = nullptr;
        return;
    }
    // An event for every drawing: none is lost to a race with emptying a damage region.
    damage_ = XDamageCreate(display_, DefaultRootWindow(display_), XDamageReportRawRectangles);
    // Every drawing from here on is reported. From now on only the thread uses the connection.
    XSync(display_, False);
    watching_ = true;
    thread_ = std::thread([this] { Serve(); });
}

X11_Damage_Watch::~X11_Damage_Watch()
{
    if (thread_.joinable()) {
        close(wake_[1]);  // the thread ends when the pipe closes
        thread_.join();
        close(wake_[0]);
    }
    if (display_) {
        if (damage_ && watching_)
            XDamageDestroy(display_, damage_);
        XCloseDisplay(display_);
    }
}

void X11_Damage_Watch::Serve()
{
    pollfd waits[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_[0], POLLIN, 0}};
    for (;;) {
        bool damaged = false;
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            damaged = damaged || event.type == damage_event_ + XDamageNotify;
        }
        if (damaged) {
            count_.fetch_add(1);
            if (damaged_)
                damaged_();
        }
        if (poll(waits, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (waits[1].revents != 0)
            return;
        // A broken connection reports nothing any more: whoever asks must look at the screen.
        if (waits[0].revents & (POLLERR | POLLHUP | POLLNVAL))
            break;
    }
    watching_ = false;
}
