/*
 * Shows the customer's screen in an SDL window and turns the agent's mouse and keys into session
 * records, with the SDL handles kept in Impl. Show stores the cursor and monitor and lets
 * Agent_Tiles mark the frame's tiles; when Mark returns true the texture and window follow the
 * screen's new size. Draw asks the tiles for each pending area, converts it into a reused buffer,
 * uploads it to the texture and presents it with a magenta cross at the cursor. Pump polls SDL's
 * events, sending mouse and keys through the caller's callback after mapping window pixels to
 * desktop coordinates. Open must succeed before the other calls.
 */
#include "tools/agent/Agent_Window.h"

#include "tools/agent/Agent_Tiles.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace {

// Keys outside the ranges Virtual_Key_Of computes; an SDL key absent from both sends nothing. Both
// sides of Shift, Ctrl and Alt share 16, 17 and 18, the range the key-up case in Pump tests.
constexpr std::array<std::pair<int, uint8_t>, 32> Named_Keys{{
    // The modifiers as the generic keys: their side travels in the state bits.
    {SDLK_BACKSPACE, 8},  {SDLK_TAB, 9},        {SDLK_RETURN, 13},    {SDLK_LSHIFT, 16},   {SDLK_RSHIFT, 16},
    {SDLK_LCTRL, 17},     {SDLK_RCTRL, 17},     {SDLK_LALT, 18},      {SDLK_RALT, 18},     {SDLK_ESCAPE, 27},
    {SDLK_SPACE, 32},     {SDLK_PAGEUP, 33},    {SDLK_PAGEDOWN, 34},  {SDLK_END, 35},      {SDLK_HOME, 36},
    {SDLK_LEFT, 37},      {SDLK_UP, 38},        {SDLK_RIGHT, 39},     {SDLK_DOWN, 40},     {SDLK_INSERT, 45},
    {SDLK_DELETE, 46},    {SDLK_SEMICOLON, 186}, {SDLK_EQUALS, 187},  {SDLK_COMMA, 188},   {SDLK_MINUS, 189},
    {SDLK_PERIOD, 190},   {SDLK_SLASH, 191},    {SDLK_BACKQUOTE, 192}, {SDLK_LEFTBRACKET, 219}, {SDLK_BACKSLASH, 220},
    {SDLK_RIGHTBRACKET, 221}, {SDLK_QUOTE, 222},
}};

// One bit per side of each modifier, so a right Ctrl held with left Shift gives qe_Right_Ctrl |
// qe_Left_Shift.
uint8_t Modifier_State()
{
    const SDL_Keymod mods = SDL_GetModState();
    return uint8_t((mods & KMOD_LCTRL ? qe_Left_Ctrl : 0) | (mods & KMOD_RCTRL ? qe_Right_Ctrl : 0) |
                   (mods & KMOD_LALT ? qe_Left_Alt : 0) | (mods & KMOD_RALT ? qe_Right_Alt : 0) |
                   (mods & KMOD_LSHIFT ? qe_Left_Shift : 0) | (mods & KMOD_RSHIFT ? qe_Right_Shift : 0));
}

// Any other button becomes qe_Mouse_None, so its press or release goes out as a plain move.
uint8_t Button_Action(uint8_t button, bool down)
{
    switch (button) {
    case SDL_BUTTON_LEFT:
        return down ? qe_Left_Down : qe_Left_Up;
    case SDL_BUTTON_RIGHT:
        return down ? qe_Right_Down : qe_Right_Up;
    case SDL_BUTTON_MIDDLE:
        return down ? qe_Middle_Down : qe_Middle_Up;
    default:
        return qe_Mouse_None;
    }
}

// The Windows virtual-key code of an SDL key; 0 when it has none.
uint8_t Virtual_Key_Of(int sdl_key)
{
    if (sdl_key >= SDLK_a && sdl_key <= SDLK_z)
        return uint8_t('A' + (sdl_key - SDLK_a));
    if (sdl_key >= SDLK_0 && sdl_key <= SDLK_9)
        return uint8_t('0' + (sdl_key - SDLK_0));
    // F1 to F12 give 112 to 123; SDLK_F3 gives 112 + 2 = 114.
    if (sdl_key >= SDLK_F1 && sdl_key <= SDLK_F12)
        return uint8_t(112 + (sdl_key - SDLK_F1));
    for (const auto& [key, code] : Named_Keys)
        if (key == sdl_key)
            return code;
    return 0;
}

}  // namespace

// The tiles also hold the last screen's size, which To_Screen and Draw use for scaling.
struct Agent_Window::Impl {
    bool To_Screen(int32_t x, int32_t y, int32_t& screen_x, int32_t& screen_y) const;
    void Resize(const Tkvm_Bitmap& screen);

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    Agent_Tiles tiles;
    Tkvm_Monitor monitor;
    int32_t cursor_x = 0, cursor_y = 0;
    // Reused for every uploaded area, so it grows to the largest area and is not freed between
    // draws.
    std::vector<uint32_t> converted;
};

// Impl exists from construction, so every method dereferences impl_ without a check.
Agent_Window::Agent_Window() : impl_(std::make_unique<Impl>()) {}

// Frees in reverse order of creation; the video subsystem is quit only when a window was made.
Agent_Window::~Agent_Window()
{
    if (impl_->texture)
        SDL_DestroyTexture(impl_->texture);
    if (impl_->renderer)
        SDL_DestroyRenderer(impl_->renderer);
    if (impl_->window) {
        SDL_DestroyWindow(impl_->window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

bool Agent_Window::Open(const std::string& title)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    // The window starts at 640×480 until the first frame's Resize.
    impl_->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480,
                                     SDL_WINDOW_RESIZABLE);
    // No renderer is tried without a window, so false covers either failure.
    impl_->renderer = impl_->window ? SDL_CreateRenderer(impl_->window, -1, 0) : nullptr;
    return impl_->renderer != nullptr;
}

void Agent_Window::Set_Title(const std::string& title) { SDL_SetWindowTitle(impl_->window, title.c_str()); }

void Agent_Window::Impl::Resize(const Tkvm_Bitmap& screen)
{
    if (texture)
        SDL_DestroyTexture(texture);
    // RGB888 holds one 32-bit word per pixel, matching the pitch of area.Width * 4 in Draw.
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, screen.Width,
                                screen.Height);
    // Its size, or the display's usable area when that is smaller.
    SDL_Rect usable{0, 0, screen.Width, screen.Height};
    SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window), &usable);
    // A 1920×1080 screen on a 1280×1000 usable area gives min(1, 0.667, 0.926) = 0.667 and a
    // 1280×720 window; the 1.0 keeps a smaller screen from being enlarged.
    const double scale = std::min({1.0, double(usable.w) / screen.Width, double(usable.h) / screen.Height});
    SDL_SetWindowSize(window, int(screen.Width * scale), int(screen.Height * scale));
}

void Agent_Window::Show(const Tkvm_Bitmap& screen, const Tkvm_Frame_Info& frame, const Tkvm_Monitor& monitor)
{
    impl_->monitor = monitor;
    impl_->cursor_x = frame.Cursor_X, impl_->cursor_y = frame.Cursor_Y;
    // Resize runs only when Mark returns true, so the texture is first made at the first frame.
    if (impl_->tiles.Mark(screen, frame))
        impl_->Resize(screen);
}

void Agent_Window::Draw(const Tkvm_Bitmap& screen)
{
    Impl& w = *impl_;
    // Without a texture no frame has been shown yet; Pending decides whether anything waits to be
    // drawn for this screen.
    if (!w.texture || !w.tiles.Pending(screen))
        return;
    // Each run of changed tiles in a tile row goes up in one piece.
    w.tiles.Take(screen, [&](const Agent_Area& area) {
        w.converted.resize(size_t(area.Width) * size_t(area.Height));
        // The area's pixels are written packed with a stride of area.Width, so one buffer serves
        // every area size.
        Convert_Area(screen, area, w.converted.data(), area.Width);
        const SDL_Rect rect{area.Left, area.Top, area.Width, area.Height};
        SDL_UpdateTexture(w.texture, &rect, w.converted.data(), area.Width * 4);
    });
    SDL_RenderClear(w.renderer);
    // Stretches the texture over the whole window, which is why the cursor is rescaled next.
    SDL_RenderCopy(w.renderer, w.texture, nullptr, nullptr);
    int shown_w = 0, shown_h = 0;
    SDL_GetWindowSize(w.window, &shown_w, &shown_h);
    // Cursor x 960 on a 1920-wide screen in a 1280-wide window gives 640; max(1, ...) keeps a zero
    // size from dividing.
    const int x = w.cursor_x * shown_w / std::max(1, screen.Width), y = w.cursor_y * shown_h / std::max(1, screen.Height);
    SDL_SetRenderDrawColor(w.renderer, 255, 0, 255, 255);
    SDL_RenderDrawLine(w.renderer, x - 6, y, x + 6, y);
    SDL_RenderDrawLine(w.renderer, x, y - 6, x, y + 6);
    // Back to black so the next RenderClear clears to black.
    SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
    SDL_RenderPresent(w.renderer);
}

bool Agent_Window::Impl::To_Screen(int32_t x, int32_t y, int32_t& screen_x, int32_t& screen_y) const
{
    int shown_w = 0, shown_h = 0;
    SDL_GetWindowSize(window, &shown_w, &shown_h);
    const int32_t width = tiles.Width(), height = tiles.Height();
    if (shown_w <= 0 || shown_h <= 0 || width <= 0)
        return false;
    // Window x 640 in a 1280-wide window over a 1920-wide screen with monitor Left 1920 gives 1920
    // + 960 = 2880. Before the first frame the tiles' width is 0, so nothing is sent.
    screen_x = monitor.Left + x * width / shown_w;
    screen_y = monitor.Top + y * height / shown_h;
    return true;
}

bool Agent_Window::Pump(const Send_Record& send)
{
    SDL_Event event;
    int32_t x = -1, y = -1;
    // Drains every queued event in one call; a quit returns at once and leaves later events
    // queued.
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            return false;
        case SDL_WINDOWEVENT:
            // Shown again or resized: the texture is drawn anew at the next turn.
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                impl_->tiles.Redraw();
            break;
        case SDL_MOUSEMOTION:
            if (impl_->To_Screen(event.motion.x, event.motion.y, x, y))
                send(Kvm_Mouse, Encode_Mouse({x, y, qe_Mouse_None, 0}));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (impl_->To_Screen(event.button.x, event.button.y, x, y))
                send(Kvm_Mouse,
                     Encode_Mouse({x, y, Button_Action(event.button.button, event.type == SDL_MOUSEBUTTONDOWN), 0}));
            break;
        case SDL_MOUSEWHEEL:
            // The wheel carries no position (-1, -1); each notch counts 120, so one notch down
            // sends −120.
            send(Kvm_Mouse, Encode_Mouse({-1, -1, qe_Wheel, event.wheel.y * 120}));
            break;
        case SDL_KEYDOWN:
            // Each key-down, repeats included, goes out with the modifier state as it is now, so
            // pressing Shift already reports Shift held.
            if (const uint8_t code = Virtual_Key_Of(event.key.keysym.sym))
                send(Kvm_Key, Encode_Key({code, Modifier_State()}));
            break;
        case SDL_KEYUP:
            // Only a modifier's release needs telling: the new state lets go of it.
            if (const uint8_t code = Virtual_Key_Of(event.key.keysym.sym); code >= 16 && code <= 18)
                send(Kvm_Key, Encode_Key({code, Modifier_State()}));
            break;
        default:
            break;
        }
    }
    return true;
}
