/*
 * Hosts forms in SDL2 windows: each shown form gets a Host_Window holding its SDL window and its
 * composed picture, and SDL events become the form's input, activation and geometry calls. Open
 * must succeed first; before that, most methods do nothing and Wait and Wake fall back to the base
 * host. Wait blocks on SDL and keeps any real event in Held, Wake posts one custom event, and
 * Dispatch_Pending drains Held and then SDL's queue, up to a bound, before running the shared
 * paint and present queues. Present copies only the changed area of the picture to the window
 * surface.
 */
#include "ui/host/sdl2/TqSdl2_Host.h"

#include "platform/Log.h"
#include "platform/TqApplication.h"
#include "platform/Unicode.h"
#include "ui/host/Compose_Form.h"
#include "ui/host/sdl2/Sdl2_Keys.h"
#include "ui/host/sdl2/Sdl2_Native_Window.h"
#include "ui/host/sdl2/TqSdl2_Clipboard.h"
#include "ui/host/sdl2/TqXkb_Layouts.h"
#include "ui/windows/TCustomForm.h"
#include "ui/windows/TScreen.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <deque>

namespace {

// Bounds the events handled in one turn, so that a flood of motion events cannot starve the loop.
constexpr int Max_Events_Per_Turn = 512;
// The same 120 units per notch as the headless host.
constexpr int32_t Wheel_Notch = 120;

// The picture is kept between presents, so Compose_Form_Into recomposes only the changed area
// unless the form's size changed.
struct Host_Window {
    TCustomForm* Form = nullptr;
    SDL_Window* Sdl = nullptr;
    TBitmap Picture;
};

TRect Rect_Of(const SDL_Rect& r)
{
    return {r.x, r.y, r.x + r.w, r.y + r.h};
}

// Windows start hidden and Show_Form shows them after placing them; forms that must not take
// activation become popup-menu windows left off the taskbar.
Uint32 Window_Flags(const TCustomForm& form)
{
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (form.BorderStyle() == bsNone)
        flags |= SDL_WINDOW_BORDERLESS;
    if (form.BorderStyle() == bsSizeable || form.BorderStyle() == bsSizeToolWin)
        flags |= SDL_WINDOW_RESIZABLE;
    if (form.FormStyle() == fsStayOnTop)
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    if (form.No_Activate())
        flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR;
    return flags;
}

SDL_SystemCursor System_Cursor(TCursor cursor)
{
    switch (cursor) {
    case crIBeam: return SDL_SYSTEM_CURSOR_IBEAM;
    case crCross: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case crSizeNESW: return SDL_SYSTEM_CURSOR_SIZENESW;
    case crSizeNS: return SDL_SYSTEM_CURSOR_SIZENS;
    case crSizeNWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case crSizeWE: return SDL_SYSTEM_CURSOR_SIZEWE;
    case crSizeAll: return SDL_SYSTEM_CURSOR_SIZEALL;
    case crHourGlass: return SDL_SYSTEM_CURSOR_WAIT;
    case crNo: return SDL_SYSTEM_CURSOR_NO;
    case crHandPoint: return SDL_SYSTEM_CURSOR_HAND;
    // crDefault and every shape not listed give the arrow.
    default: return SDL_SYSTEM_CURSOR_ARROW;
    }
}

TMouseButton Button_Of(Uint8 button)
{
    // Every button other than right and middle counts as left.
    return button == SDL_BUTTON_RIGHT ? mbRight : (button == SDL_BUTTON_MIDDLE ? mbMiddle : mbLeft);
}

}  // namespace

struct TqSdl2_Host::Impl {
    // Set only once the video subsystem is up; the destructor and most methods test it.
    bool Opened = false;
    // The custom event type registered in Open, used only by Wake.
    Uint32 Wake_Event = 0;
    // Exchange lets only the first of several Wakes push an event; it is cleared when that event
    // is taken.
    std::atomic<bool> Wake_Pending{false};
    // Real events that Wait took from SDL, handed out by Dispatch_Pending before SDL's own queue.
    std::deque<SDL_Event> Held;
    std::vector<std::unique_ptr<Host_Window>> Windows;
    std::unique_ptr<TqXkb_Layouts> Xkb;
    // The SDL cursor now set and owned here, freed when replaced and in the destructor.
    SDL_Cursor* Cursor = nullptr;
    // The shape last set, so that asking for the same shape again creates no cursor.
    TCursor Cursor_Shape = crDefault;

    Host_Window* Find(const TCustomForm& form)
    {
        for (auto& window : Windows)
            if (window->Form == &form)
                return window.get();
        return nullptr;
    }

    // A linear search by SDL window id; nullptr for events of windows that are not, or no longer,
    // hosted.
    TCustomForm* Form_Of(Uint32 window_id)
    {
        for (auto& window : Windows)
            if (SDL_GetWindowID(window->Sdl) == window_id)
                return window->Form;
        return nullptr;
    }

    // True when the keyboard is with a window that must not keep it.
    bool Focus_Went_To_Balloon()
    {
        SDL_Window* focus = SDL_GetKeyboardFocus();
        TCustomForm* to = focus ? Form_Of(SDL_GetWindowID(focus)) : nullptr;
        // Only a hosted No_Activate form counts; focus on no window or on an unknown one does not.
        return to && to->No_Activate();
    }

    void Destroy(Host_Window& window)
    {
        SDL_DestroyWindow(window.Sdl);
        // Erasing the unique_ptr frees the Host_Window, so the reference passed in must not be
        // used after this.
        std::erase_if(Windows, [&](const auto& w) { return w.get() == &window; });
    }
};

TqSdl2_Host::TqSdl2_Host() : Impl_(std::make_unique<Impl>())
{
}

TqSdl2_Host::~TqSdl2_Host()
{
    // A host never opened holds nothing to release.
    if (!Impl_->Opened)
        return;
    // Uninstalls only when this host is still the one in use, so a host installed later stays.
    if (&Window_Host() == this)
        Set_Window_Host(nullptr);
    Set_Clipboard(nullptr);
    for (auto& window : Impl_->Windows)
        SDL_DestroyWindow(window->Sdl);
    Impl_->Windows.clear();
    if (Impl_->Cursor)
        SDL_FreeCursor(Impl_->Cursor);
    // Cleared before quitting video so that no other call treats the host as open.
    Impl_->Opened = false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool TqSdl2_Host::Open()
{
    // Opening an open host again changes nothing.
    if (Impl_->Opened)
        return true;
    // The first click on a window that is not active still reaches it.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Window surfaces are the display's own images (shared memory on X11): SDL would otherwise make
    // each window again for an OpenGL texture at its first surface, losing its shape.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Write_Log_Ansi(std::string("SDL could not open the display: ") + SDL_GetError());
        return false;
    }
    Impl_->Wake_Event = SDL_RegisterEvents(1);
    Impl_->Opened = true;
    Impl_->Xkb = std::make_unique<TqXkb_Layouts>("");
    Set_Clipboard(std::make_shared<TqSdl2_Clipboard>());
    // Text input is started so that typed characters arrive as SDL_TEXTINPUT events.
    SDL_StartTextInput();
    // Installed last, once the host is open, since this also makes it the application's event
    // source.
    Set_Window_Host(this);
    return true;
}

void TqSdl2_Host::Wait(int timeout_ms)
{
    if (!Impl_->Opened) {
        TqWindow_Host::Wait(timeout_ms);
        return;
    }
    // An event already held means there is work, so the wait returns at once.
    if (!Impl_->Held.empty())
        return;
    SDL_Event event;
    // A negative timeout waits without end; got is 0 on timeout or error.
    const int got = timeout_ms < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeout_ms);
    if (!got)
        return;
    // A wake only ends the wait and clears the flag so that the next Wake posts again; any other
    // event is held so that Dispatch_Pending handles it.
    if (event.type == Impl_->Wake_Event)
        Impl_->Wake_Pending = false;
    else
        Impl_->Held.push_back(event);
}

void TqSdl2_Host::Wake()
{
    if (!Impl_->Opened) {
        TqWindow_Host::Wake();
        return;
    }
    // One wake event in SDL's queue is enough, however many posts arrive before it is taken.
    if (Impl_->Wake_Pending.exchange(true))
        return;
    SDL_Event event{};
    event.type = Impl_->Wake_Event;
    // When the push fails the flag is cleared so that a later Wake tries again.
    if (SDL_PushEvent(&event) != 1)
        Impl_->Wake_Pending = false;
}

bool TqSdl2_Host::Dispatch_Pending()
{
    bool any = false;
    if (Impl_->Opened) {
        for (int handled = 0; handled < Max_Events_Per_Turn; ++handled) {
            SDL_Event event;
            if (!Impl_->Held.empty()) {
                event = Impl_->Held.front();
                Impl_->Held.pop_front();
            } else if (!SDL_PollEvent(&event)) {
                break;
            }
            // A wake taken here may belong to a post made after this turn's delivery: the loop
            // must turn once more rather than wait.
            any = true;
            if (event.type == Impl_->Wake_Event) {
                Impl_->Wake_Pending = false;
                continue;
            }
            Handle_Event(&event);
        }
    }
    // The base call is the left operand, so paints and presents always run, after the events whose
    // handling may have asked for them.
    return TqWindow_Host::Dispatch_Pending() || any;
}

void TqSdl2_Host::Handle_Event(const void* raw)
{
    const SDL_Event& event = *static_cast<const SDL_Event*>(raw);
    switch (event.type) {
    case SDL_WINDOWEVENT:
        Handle_Window_Event(raw);
        break;
    case SDL_MOUSEMOTION:
        if (TCustomForm* form = Impl_->Form_Of(event.motion.windowID))
            form->Input().Mouse_Move(Sdl_Shift_State(SDL_GetModState(), event.motion.state),
                                     {event.motion.x, event.motion.y});
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        TCustomForm* form = Impl_->Form_Of(event.button.windowID);
        if (!form)
            break;
        // The buttons come from SDL's current mouse state rather than from the event.
        const Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
        const TShiftState shift = Sdl_Shift_State(SDL_GetModState(), buttons);
        const TPoint point{event.button.x, event.button.y};
        if (event.type == SDL_MOUSEBUTTONDOWN) {
            // Presses dragged outside the window still report to it until released.
            SDL_CaptureMouse(SDL_TRUE);
            // The last argument is true only when SDL counts exactly two clicks.
            form->Input().Mouse_Down(Button_Of(event.button.button), shift, point, event.button.clicks == 2);
        } else {
            // Capture ends only when no button is held any more.
            if (buttons == 0)
                SDL_CaptureMouse(SDL_FALSE);
            form->Input().Mouse_Up(Button_Of(event.button.button), shift, point);
        }
        break;
    }
    case SDL_MOUSEWHEEL:
        if (TCustomForm* form = Impl_->Form_Of(event.wheel.windowID)) {
            int x = 0, y = 0;
            // The pointer position comes from SDL's mouse state, relative to the window with mouse
            // focus.
            const Uint32 buttons = SDL_GetMouseState(&x, &y);
            // A flipped wheel is negated so that positive still means away from the user.
            const int32_t notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
            form->Input().Mouse_Wheel(notches * Wheel_Notch, Sdl_Shift_State(SDL_GetModState(), buttons), {x, y});
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        TCustomForm* form = Impl_->Form_Of(event.key.windowID);
        // Key events for a window that is not hosted go to the active form.
        if (!form)
            form = Screen().Active_Form();
        const uint16_t key = Generic_VK(Sdl_Key_To_VK(event.key.keysym.sym, event.key.keysym.scancode));
        // Keys with no virtual-key code, and keys with no form to take them, are dropped.
        if (!form || key == 0)
            break;
        // Keys carry no mouse buttons in their shift state.
        const TShiftState shift = Sdl_Shift_State(event.key.keysym.mod, 0);
        if (event.type == SDL_KEYDOWN)
            form->Input().Key_Down(key, shift);
        else
            form->Input().Key_Up(key, shift);
        break;
    }
    case SDL_TEXTINPUT: {
        TCustomForm* form = Impl_->Form_Of(event.text.windowID);
        if (!form)
            form = Screen().Active_Form();
        if (form)
            form->Input().Text(Utf8_To_Wide(event.text.text));
        break;
    }
    default:
        break;
    }
}

void TqSdl2_Host::Handle_Window_Event(const void* raw)
{
    const SDL_WindowEvent& event = static_cast<const SDL_Event*>(raw)->window;
    TCustomForm* form = Impl_->Form_Of(event.windowID);
    if (!form)
        return;
    switch (event.event) {
    case SDL_WINDOWEVENT_EXPOSED:
        // An exposed window needs its whole client area presented again.
        Form_Image_Changed(*form, form->ClientRect());
        break;
    case SDL_WINDOWEVENT_MOVED:
        // A move keeps the form's size and takes the new position.
        form->Host_Moved_Or_Sized({event.data1, event.data2, event.data1 + form->Width(), event.data2 + form->Height()});
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // A size change keeps the position; the whole client area is queued, and Compose_Form_Into
        // recomposes all of it because the picture's size no longer matches.
        form->Host_Moved_Or_Sized({form->Left(), form->Top(), form->Left() + event.data1, form->Top() + event.data2});
        Form_Image_Changed(*form, form->ClientRect());
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        // Mapping a balloon may hand it the keyboard where no window manager keeps it away: give it
        // back to the active form.
        if (form->No_Activate()) {
            if (TCustomForm* active = Screen().Active_Form())
                if (Host_Window* window = Impl_->Find(*active))
                    SDL_SetWindowInputFocus(window->Sdl);
        } else if (!form->Active()) {
            Screen().Form_Activated(form);
        }
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // Keyboard focus moving to a No_Activate form leaves the losing form active.
        if (!Impl_->Focus_Went_To_Balloon())
            Screen().Form_Deactivated(form);
        break;
    case SDL_WINDOWEVENT_LEAVE:
        form->Input().Mouse_Exit();
        break;
    case SDL_WINDOWEVENT_CLOSE:
        // The SDL window is not destroyed here; Form_Freed does that.
        form->Close();
        break;
    default:
        break;
    }
}

void TqSdl2_Host::Show_Form(TCustomForm& form)
{
    if (!Impl_->Opened)
        return;
    Host_Window* window = Impl_->Find(form);
    if (!window) {
        auto created = std::make_unique<Host_Window>();
        created->Form = &form;
        // The window is created at the form's bounds, with its caption as the title.
        created->Sdl = SDL_CreateWindow(Wide_To_Utf8(form.Caption()).c_str(), form.Left(), form.Top(), form.Width(),
                                        form.Height(), Window_Flags(form));
        if (!created->Sdl) {
            Write_Log_Ansi(std::string("SDL could not create a window: ") + SDL_GetError());
            // On failure no Host_Window is kept, so a later Show_Form tries again.
            return;
        }
        window = created.get();
        Impl_->Windows.push_back(std::move(created));
    }
    // Placed again every time, since a reused window may have moved while hidden.
    SDL_SetWindowPosition(window->Sdl, form.Left(), form.Top());
    SDL_ShowWindow(window->Sdl);
    Set_X11_Window_Shape(window->Sdl, form.Window_Region());
    if (!form.No_Activate())
        Raise_Form(form);
    // The whole client area is queued for presenting once the window shows.
    Form_Image_Changed(form, form.ClientRect());
}

void TqSdl2_Host::Hide_Form(TCustomForm& form)
{
    if (Host_Window* window = Impl_->Find(form))
        SDL_HideWindow(window->Sdl);
}

void TqSdl2_Host::Form_Freed(TCustomForm& form)
{
    if (Host_Window* window = Impl_->Find(form))
        Impl_->Destroy(*window);
    // Forget drops the form's queued paints and presents, so none reaches a freed form.
    Forget(form);
}

void TqSdl2_Host::Form_Bounds_Changed(TCustomForm& form)
{
    Host_Window* window = Impl_->Find(form);
    if (!window)
        return;
    SDL_SetWindowPosition(window->Sdl, form.Left(), form.Top());
    // SDL rejects a width or height of 0, so each is kept at least 1.
    SDL_SetWindowSize(window->Sdl, std::max(form.Width(), 1), std::max(form.Height(), 1));
    Set_X11_Window_Shape(window->Sdl, form.Window_Region());
    Form_Image_Changed(form, form.ClientRect());
}

void TqSdl2_Host::Form_Style_Changed(TCustomForm& form)
{
    Host_Window* window = Impl_->Find(form);
    if (!window)
        return;
    SDL_SetWindowTitle(window->Sdl, Wide_To_Utf8(form.Caption()).c_str());
    SDL_SetWindowBordered(window->Sdl, form.BorderStyle() == bsNone ? SDL_FALSE : SDL_TRUE);
    SDL_SetWindowAlwaysOnTop(window->Sdl, form.FormStyle() == fsStayOnTop ? SDL_TRUE : SDL_FALSE);
    Set_X11_Window_Shape(window->Sdl, form.Window_Region());
}

void TqSdl2_Host::Raise_Form(TCustomForm& form)
{
    Host_Window* window = Impl_->Find(form);
    // No_Activate forms are never raised or given the keyboard.
    if (!window || form.No_Activate())
        return;
    SDL_RaiseWindow(window->Sdl);
    SDL_SetWindowInputFocus(window->Sdl);
}

void TqSdl2_Host::Set_Mouse_Cursor(TCursor cursor)
{
    if (!Impl_->Opened || cursor == Impl_->Cursor_Shape)
        return;
    // The new cursor is set before the old one is freed, so SDL never holds a freed cursor; on
    // failure the old one stays.
    SDL_Cursor* created = SDL_CreateSystemCursor(System_Cursor(cursor));
    if (!created)
        return;
    SDL_SetCursor(created);
    if (Impl_->Cursor)
        SDL_FreeCursor(Impl_->Cursor);
    Impl_->Cursor = created;
    Impl_->Cursor_Shape = cursor;
}

std::vector<TqMonitor> TqSdl2_Host::Monitors()
{
    std::vector<TqMonitor> monitors;
    if (!Impl_->Opened)
        return monitors;
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        SDL_Rect bounds{}, usable{};
        // A display whose bounds cannot be read is left out; when only its work area cannot be
        // read, the full bounds stand in for it.
        if (SDL_GetDisplayBounds(i, &bounds) != 0)
            continue;
        if (SDL_GetDisplayUsableBounds(i, &usable) != 0)
            usable = bounds;
        // The third field is true only for display 0.
        monitors.push_back(TqMonitor{Rect_Of(bounds), Rect_Of(usable), i == 0});
    }
    return monitors;
}

TPoint TqSdl2_Host::Cursor_Pos()
{
    int x = 0, y = 0;
    // Before Open the position is (0, 0).
    if (Impl_->Opened)
        SDL_GetGlobalMouseState(&x, &y);
    return {x, y};
}

uint16_t TqSdl2_Host::Keyboard_Layout()
{
    // 0 when there is no XKB layout list or it is not available.
    return Impl_->Xkb && Impl_->Xkb->Available() ? Impl_->Xkb->Current() : 0;
}

bool TqSdl2_Host::Activate_Keyboard_Layout(uint16_t lcid)
{
    // A missing XKB list fails like a missing layout and is logged the same way.
    if (Impl_->Xkb && Impl_->Xkb->Activate(lcid))
        return true;
    Log_Missing_Layout(lcid);
    return false;
}

void TqSdl2_Host::Activate_Next_Keyboard_Layout()
{
    if (Impl_->Xkb)
        Impl_->Xkb->Activate_Next();
}

unsigned long TqSdl2_Host::X11_Window(TCustomForm& form)
{
    Host_Window* window = Impl_->Find(form);
    return window ? X11_Window_Of(window->Sdl) : 0;
}

void TqSdl2_Host::Present(TCustomForm& form, const TRect& area)
{
    Host_Window* window = Impl_->Find(form);
    // A present for a window not shown is dropped, since Present_Changed has already emptied the
    // queue; Show_Form queues the whole client area again.
    if (!window || !(SDL_GetWindowFlags(window->Sdl) & SDL_WINDOW_SHOWN))
        return;
    const TRect composed = Compose_Form_Into(form, window->Picture, area);
    SDL_Surface* surface = SDL_GetWindowSurface(window->Sdl);
    if (!surface)
        return;
    // Only the changed rows and columns travel to the display.
    const TRect r{composed.Left, composed.Top, std::min(composed.Right, surface->w), std::min(composed.Bottom, surface->h)};
    if (r.Empty())
        return;
    SDL_LockSurface(surface);
    const TBitmap& picture = window->Picture;
    // The byte offset of the area's first pixel at 4 bytes per pixel: Top 10, pitch 5120 and Left
    // 20 give 51200 + 80.
    auto* target = static_cast<Uint8*>(surface->pixels) + r.Top * surface->pitch + r.Left * 4;
    // Converts from the picture's ARGB8888 rows, using its stride, to the surface's own format and
    // pitch.
    SDL_ConvertPixels(r.Width(), r.Height(), SDL_PIXELFORMAT_ARGB8888, picture.Row(r.Top) + r.Left, picture.Stride(),
                      surface->format->format, target, surface->pitch);
    SDL_UnlockSurface(surface);
    const SDL_Rect rect{r.Left, r.Top, r.Width(), r.Height()};
    SDL_UpdateWindowSurfaceRects(window->Sdl, &rect, 1);
    // On_Present is called after each present that reached the display.
    if (On_Present)
        On_Present(form);
}

std::unique_ptr<TqWindow_Host> Open_Display_Host()
{
    // The window lives on X11: without an X display SDL would fall back to a driver that shows
    // nothing, and the program would run unseen instead of saying that there is no display.
    setenv("SDL_VIDEODRIVER", "x11", 0);
    auto host = std::make_unique<TqSdl2_Host>();
    if (!host->Open())
        return nullptr;
    return host;
}
