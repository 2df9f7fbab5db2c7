#include "app/remote/linux/X11_Desktop.h"

#include "app/remote/Tkvm_Change_Watches.h"
#include "app/remote/linux/X11_Clipboard.h"
#include "app/remote/linux/X11_Damage_Watch.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

struct X11_Desktop_Private {
    Display* display = nullptr;
    Window root = 0;
    bool shm = false;
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    std::unique_ptr<X11_Clipboard> clipboard;
    // The watch's thread calls the watches, so it goes first.
    Tkvm_Change_Watches watches;
    std::unique_ptr<X11_Damage_Watch> damage;

    void Free_Image()
    {
        if (!image)
            return;
        if (shm) {
            XShmDetach(display, &segment);
            XSync(display, False);
            shmdt(segment.shmaddr);
        }
        XDestroyImage(image);
        image = nullptr;
    }

    // A shared image of the area's size, kept between captures of the same size.
    bool Shared_Image(int32_t width, int32_t height)
    {
        if (image && image->width == width && image->height == height)
            return true;
        Free_Image();
        const int screen = DefaultScreen(display);
        image = XShmCreateImage(display, DefaultVisual(display, screen), unsigned(DefaultDepth(display, screen)),
                                ZPixmap, nullptr, &segment, unsigned(width), unsigned(height));
        if (!image)
            return false;
        segment.shmid = shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * size_t(height), IPC_CREAT | 0600);
        segment.shmaddr = image->data =
            segment.shmid < 0 ? nullptr : static_cast<char*>(shmat(segment.shmid, nullptr, 0));
        segment.readOnly = False;
        const bool attached =
            image->data && image->data != reinterpret_cast<char*>(-1) && XShmAttach(display, &segment);
        if (segment.shmid >= 0)
            shmctl(segment.shmid, IPC_RMID, nullptr);  // gone once both sides detach
        if (!attached) {
            image->data = nullptr;
            XDestroyImage(image);
            image = nullptr;
        }
        return attached;
    }

    KeyCode Keycode_Of(uint8_t code) const
    {
        const unsigned long keysym = Kvm_Keysym_Of(code);
        return keysym ? XKeysymToKeycode(display, keysym) : 0;
    }
};

X11_Desktop::X11_Desktop(const std::string& display) : x_(std::make_unique<X11_Desktop_Private>())
{
    x_->display = XOpenDisplay(display.empty() ? nullptr : display.c_str());
    if (!x_->display)
        return;
    x_->root = DefaultRootWindow(x_->display);
    x_->shm = XShmQueryExtension(x_->display);
    x_->damage = std::make_unique<X11_Damage_Watch>(display, [this] { x_->watches.Notify(); });
    x_->clipboard = std::make_unique<X11_Clipboard>(display);
}

X11_Desktop::~X11_Desktop()
{
    if (!x_->display)
        return;
    x_->damage.reset();
    x_->clipboard.reset();
    x_->Free_Image();
    XCloseDisplay(x_->display);
}

bool X11_Desktop::Open() const { return x_->display != nullptr; }

std::optional<uint64_t> X11_Desktop::Change_Count()
{
    if (!x_->damage || !x_->damage->Watching())
        return std::nullopt;
    return x_->damage->Count();
}

int X11_Desktop::Watch_Changes(std::function<void()> changed)
{
    if (!x_->damage || !x_->damage->Watching())
        return 0;
    return x_->watches.Add(std::move(changed));
}

void X11_Desktop::Stop_Watching(int watch) { x_->watches.Remove(watch); }

std::vector<Tkvm_Monitor> X11_Desktop::Monitors()
{
    std::vector<Tkvm_Monitor> monitors;
    if (!x_->display)
        return monitors;
    int count = 0;
    if (XRRMonitorInfo* info = XRRGetMonitors(x_->display, x_->root, True, &count)) {
        for (int i = 0; i < count; ++i)
            monitors.push_back({info[i].x, info[i].y, info[i].width, info[i].height});
        XRRFreeMonitors(info);
    }
    if (monitors.empty()) {
        const int screen = DefaultScreen(x_->display);
        monitors.push_back({0, 0, DisplayWidth(x_->display, screen), DisplayHeight(x_->display, screen)});
    }
    return monitors;
}

int32_t X11_Desktop::Primary_Monitor()
{
    int32_t primary = 0;
    int count = 0;
    if (!x_->display)
        return primary;
    if (XRRMonitorInfo* info = XRRGetMonitors(x_->display, x_->root, True, &count)) {
        for (int i = 0; i < count; ++i)
            if (info[i].primary)
                primary = i;
        XRRFreeMonitors(info);
    }
    return primary;
}

Tkvm_Screen_Image X11_Desktop::Capture(const Tkvm_Monitor& area)
{
    if (!x_->display)
        return {};
    if (x_->shm && x_->Shared_Image(area.Width, area.Height)) {
        if (!XShmGetImage(x_->display, x_->root, x_->image, area.Left, area.Top, AllPlanes))
            return {};
    } else {
        x_->shm = false;
        x_->Free_Image();
        x_->image = XGetImage(x_->display, x_->root, area.Left, area.Top, unsigned(area.Width), unsigned(area.Height),
                              AllPlanes, ZPixmap);
    }
    if (!x_->image || x_->image->bits_per_pixel != 32)
        return {};
    return {reinterpret_cast<const uint32_t*>(x_->image->data), x_->image->bytes_per_line / 4};
}

bool X11_Desktop::Cursor_Position(int32_t& x, int32_t& y)
{
    Window root = 0, child = 0;
    int window_x = 0, window_y = 0;
    unsigned mask = 0;
    return x_->display && XQueryPointer(x_->display, x_->root, &root, &child, &x, &y, &window_x, &window_y, &mask);
}

void X11_Desktop::Move_Pointer(int32_t x, int32_t y)
{
    if (!x_->display)
        return;
    XTestFakeMotionEvent(x_->display, -1, x, y, CurrentTime);
    XFlush(x_->display);
    // No damage tells of the pointer: a waiting answer is told here that it moved.
    x_->watches.Notify();
}

void X11_Desktop::Press_Button(Tkvm_Button button, bool down)
{
    if (!x_->display)
        return;
    static constexpr unsigned Buttons[] = {Button1, Button2, Button3};
    XTestFakeButtonEvent(x_->display, Buttons[int(button)], down, CurrentTime);
    XFlush(x_->display);
}

void X11_Desktop::Turn_Wheel(int32_t delta)
{
    if (!x_->display || delta == 0)
        return;
    // One click of button 4 (away) or 5 (towards) per notch of 120, at least one.
    const unsigned button = delta > 0 ? Button4 : Button5;
    const int notches = std::clamp(std::abs(delta) / 120, 1, 50);
    for (int i = 0; i < notches; ++i) {
        XTestFakeButtonEvent(x_->display, button, True, CurrentTime);
        XTestFakeButtonEvent(x_->display, button, False, CurrentTime);
    }
    XFlush(x_->display);
}

void X11_Desktop::Press_Key(uint8_t code, bool up)
{
    const KeyCode keycode = x_->display ? x_->Keycode_Of(code) : 0;
    if (!keycode)
        return;
    XTestFakeKeyEvent(x_->display, keycode, !up, CurrentTime);
    XFlush(x_->display);
}

Tkvm_Keyboard_State X11_Desktop::Keyboard_State()
{
    Tkvm_Keyboard_State state;
    if (!x_->display)
        return state;
    XkbStateRec xkb{};
    if (XkbGetState(x_->display, XkbUseCoreKbd, &xkb) == Success)
        state.Caps_Lock_On = xkb.locked_mods & LockMask;
    char keys[32] = {};
    XQueryKeymap(x_->display, keys);
    const auto down = [&](uint8_t code) {
        const KeyCode keycode = x_->Keycode_Of(code);
        return keycode && (keys[keycode / 8] >> (keycode % 8) & 1);
    };
    state.Caps_Lock_Down = down(20);
    for (int key = 0; key < 6; ++key)
        state.Modifier_Down[key] = down(uint8_t(160 + key));
    return state;
}

std::u16string X11_Desktop::Clipboard_Text() { return x_->clipboard ? x_->clipboard->Text() : std::u16string(); }

void X11_Desktop::Set_Clipboard_Text(const std::u16string& text)
{
    if (x_->clipboard)
        x_->clipboard->Set_Text(text);
}

std::string X11_Desktop::Host_Name()
{
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

std::unique_ptr<Tkvm_Desktop> Open_Desktop() { return std::make_unique<X11_Desktop>(); }
