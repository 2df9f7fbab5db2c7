#include "tools/agent/Agent_Window.h"

#include "app/remote/Tkvm_Palette.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace {

constexpr std::array<std::pair<int, uint8_t>, 30> Named_Keys{{
    // The modifiers as the generic keys: their side travels in the state bits.
    {SDLK_BACKSPACE, 8},  {SDLK_TAB, 9},        {SDLK_RETURN, 13},    {SDLK_LSHIFT, 16},   {SDLK_RSHIFT, 16},
    {SDLK_LCTRL, 17},     {SDLK_RCTRL, 17},     {SDLK_LALT, 18},      {SDLK_RALT, 18},     {SDLK_ESCAPE, 27},
    {SDLK_SPACE, 32},     {SDLK_PAGEUP, 33},    {SDLK_PAGEDOWN, 34},  {SDLK_END, 35},      {SDLK_HOME, 36},
    {SDLK_LEFT, 37},      {SDLK_UP, 38},        {SDLK_RIGHT, 39},     {SDLK_DOWN, 40},     {SDLK_INSERT, 45},
    {SDLK_DELETE, 46},    {SDLK_SEMICOLON, 186}, {SDLK_EQUALS, 187},  {SDLK_COMMA, 188},   {SDLK_MINUS, 189},
    {SDLK_PERIOD, 190},   {SDLK_SLASH, 191},    {SDLK_BACKQUOTE, 192}, {SDLK_LEFTBRACKET, 219}, {SDLK_QUOTE, 222},
}};

uint8_t Modifier_State()
{
    const SDL_Keymod mods = SDL_GetModState();
    return uint8_t((mods & KMOD_LCTRL ? qe_Left_Ctrl : 0) | (mods & KMOD_RCTRL ? qe_Right_Ctrl : 0) |
                   (mods & KMOD_LALT ? qe_Left_Alt : 0) | (mods & KMOD_RALT ? qe_Right_Alt : 0) |
                   (mods & KMOD_LSHIFT ? qe_Left_Shift : 0) | (mods & KMOD_RSHIFT ? qe_Right_Shift : 0));
}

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

}  // namespace

uint8_t Virtual_Key_Of(int sdl_key)
{
    if (sdl_key >= SDLK_a && sdl_key <= SDLK_z)
        return uint8_t('A' + (sdl_key - SDLK_a));
    if (sdl_key >= SDLK_0 && sdl_key <= SDLK_9)
        return uint8_t('0' + (sdl_key - SDLK_0));
    if (sdl_key >= SDLK_F1 && sdl_key <= SDLK_F12)
        return uint8_t(112 + (sdl_key - SDLK_F1));
    for (const auto& [key, code] : Named_Keys)
        if (key == sdl_key)
            return code;
    return 0;
}

Agent_Window::~Agent_Window()
{
    if (texture_)
        SDL_DestroyTexture(texture_);
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    if (window_) {
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

bool Agent_Window::Open(const std::string& title)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480,
                               SDL_WINDOW_RESIZABLE);
    renderer_ = window_ ? SDL_CreateRenderer(window_, -1, 0) : nullptr;
    return renderer_ != nullptr;
}

void Agent_Window::Set_Title(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

void Agent_Window::Show(const Tkvm_Bitmap& screen, int32_t cursor_x, int32_t cursor_y, const Tkvm_Monitor& monitor)
{
    monitor_ = monitor;
    if (screen.Width != width_ || screen.Height != height_) {
        if (texture_)
            SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, screen.Width,
                                     screen.Height);
        width_ = screen.Width, height_ = screen.Height;
        // Its size, or the display's usable area when that is smaller.
        SDL_Rect usable{0, 0, width_, height_};
        SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window_), &usable);
        const double scale = std::min({1.0, double(usable.w) / width_, double(usable.h) / height_});
        SDL_SetWindowSize(window_, int(width_ * scale), int(height_ * scale));
    }
    std::vector<uint32_t> pixels(screen.Pixels.size());
    const auto& colours = Tkvm_Palette::Colours();
    std::transform(screen.Pixels.begin(), screen.Pixels.end(), pixels.begin(), [&](uint8_t i) { return colours[i]; });
    SDL_UpdateTexture(texture_, nullptr, pixels.data(), width_ * 4);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    int shown_w = 0, shown_h = 0;
    SDL_GetWindowSize(window_, &shown_w, &shown_h);
    const int x = cursor_x * shown_w / std::max(1, width_), y = cursor_y * shown_h / std::max(1, height_);
    SDL_SetRenderDrawColor(renderer_, 255, 0, 255, 255);
    SDL_RenderDrawLine(renderer_, x - 6, y, x + 6, y);
    SDL_RenderDrawLine(renderer_, x, y - 6, x, y + 6);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderPresent(renderer_);
}

bool Agent_Window::To_Screen(int32_t x, int32_t y, int32_t& screen_x, int32_t& screen_y) const
{
    int shown_w = 0, shown_h = 0;
    SDL_GetWindowSize(window_, &shown_w, &shown_h);
    if (shown_w <= 0 || shown_h <= 0 || width_ <= 0)
        return false;
    screen_x = monitor_.Left + x * width_ / shown_w;
    screen_y = monitor_.Top + y * height_ / shown_h;
    return true;
}

bool Agent_Window::Pump(const Send_Record& send)
{
    SDL_Event event;
    int32_t x = -1, y = -1;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            return false;
        case SDL_MOUSEMOTION:
            if (To_Screen(event.motion.x, event.motion.y, x, y))
                send(Kvm_Mouse, Encode_Mouse({x, y, qe_Mouse_None, 0}));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (To_Screen(event.button.x, event.button.y, x, y))
                send(Kvm_Mouse,
                     Encode_Mouse({x, y, Button_Action(event.button.button, event.type == SDL_MOUSEBUTTONDOWN), 0}));
            break;
        case SDL_MOUSEWHEEL:
            send(Kvm_Mouse, Encode_Mouse({-1, -1, qe_Wheel, event.wheel.y * 120}));
            break;
        case SDL_KEYDOWN:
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
