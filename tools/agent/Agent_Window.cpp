/*
 * Shows the customer's screen in an SDL window and turns the agent's mouse and keys into session
 * records. Show stores the cursor and monitor, recreates the texture and resizes the window when
 * the screen's size changes, and sets one flag per changed tile. Draw later converts each run of
 * flagged tiles from palette indexes to 32-bit colours, uploads it, and presents the texture with
 * a cross at the cursor. Pump drains SDL's event queue and maps window pixels back to desktop
 * coordinates through the last monitor and screen size. Open must succeed first, since every other
 * call uses its window and renderer.
 */
#include "tools/agent/Agent_Window.h"

#include "app/remote/Tkvm_Palette.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace {

// Keys outside the letter, digit and F1–F12 ranges that Virtual_Key_Of computes; an SDL key absent
// from both sends nothing. Left and right Shift, Ctrl and Alt share 16, 17 and 18, the range the
// key-up case in Pump tests.
constexpr std::array<std::pair<int, uint8_t>, 30> Named_Keys{{
    // The modifiers as the generic keys: their side travels in the state bits.
    {SDLK_BACKSPACE, 8},  {SDLK_TAB, 9},        {SDLK_RETURN, 13},    {SDLK_LSHIFT, 16},   {SDLK_RSHIFT, 16},
    {SDLK_LCTRL, 17},     {SDLK_RCTRL, 17},     {SDLK_LALT, 18},      {SDLK_RALT, 18},     {SDLK_ESCAPE, 27},
    {SDLK_SPACE, 32},     {SDLK_PAGEUP, 33},    {SDLK_PAGEDOWN, 34},  {SDLK_END, 35},      {SDLK_HOME, 36},
    {SDLK_LEFT, 37},      {SDLK_UP, 38},        {SDLK_RIGHT, 39},     {SDLK_DOWN, 40},     {SDLK_INSERT, 45},
    {SDLK_DELETE, 46},    {SDLK_SEMICOLON, 186}, {SDLK_EQUALS, 187},  {SDLK_COMMA, 188},   {SDLK_MINUS, 189},
    {SDLK_PERIOD, 190},   {SDLK_SLASH, 191},    {SDLK_BACKQUOTE, 192}, {SDLK_LEFTBRACKET, 219}, {SDLK_QUOTE, 222},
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

}  // namespace

// Letters map to their upper-case character and digits to theirs; F-keys count up from 112, so
// SDLK_F3 gives 112 + 2 = 114. A result of 0 makes Pump send nothing.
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

// Frees in reverse order of creation; the video subsystem is quit only when a window was made.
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
    // The window starts at 640×480; the first frame's Resize gives it the screen's size.
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480,
                               SDL_WINDOW_RESIZABLE);
    // No renderer is tried without a window, so false covers either failure.
    renderer_ = window_ ? SDL_CreateRenderer(window_, -1, 0) : nullptr;
    return renderer_ != nullptr;
}

void Agent_Window::Set_Title(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

void Agent_Window::Resize(const Tkvm_Bitmap& screen)
{
    if (texture_)
        SDL_DestroyTexture(texture_);
    // RGB888 holds one 32-bit word per pixel, the form Upload writes with a pitch of width * 4.
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, screen.Width,
                                 screen.Height);
    width_ = screen.Width, height_ = screen.Height;
    // Its size, or the display's usable area when that is smaller.
    SDL_Rect usable{0, 0, width_, height_};
    SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window_), &usable);
    // A 1920×1080 screen on a 1280×1000 usable area gives min(1, 0.667, 0.926) = 0.667 and a
    // 1280×720 window; the 1.0 keeps a smaller screen from being enlarged.
    const double scale = std::min({1.0, double(usable.w) / width_, double(usable.h) / height_});
    SDL_SetWindowSize(window_, int(width_ * scale), int(height_ * scale));
}

void Agent_Window::Show(const Tkvm_Bitmap& screen, const Tkvm_Frame_Info& frame, const Tkvm_Monitor& monitor)
{
    monitor_ = monitor;
    cursor_x_ = frame.Cursor_X, cursor_y_ = frame.Cursor_Y;
    pending_ = true;
    // After a size change the old flags no longer match the tiles, so the whole screen is marked.
    if (screen.Width != width_ || screen.Height != height_) {
        Resize(screen);
        all_dirty_ = true;
    }
    // Flags are row-major, one per tile; resizing keeps existing flags and adds zeros.
    dirty_.resize(size_t(screen.Columns()) * size_t(screen.Rows()));
    // A Tiles of -1 marks every tile instead of listing them in Changed.
    if (frame.Tiles == -1)
        all_dirty_ = true;
    // Changed holds (column, row) pairs: column 3 of row 2 on a 30-column screen is flag 2 * 30 +
    // 3 = 63.
    for (const auto& [column, row] : frame.Changed)
        dirty_[size_t(row) * size_t(screen.Columns()) + size_t(column)] = 1;
}

void Agent_Window::Upload(const Tkvm_Bitmap& screen, int32_t first_column, int32_t end_column, int32_t row)
{
    // Converts the tiles from first_column up to, not including, end_column in one tile row,
    // clipped at the screen's right and bottom edges. Were Tile 16 on a 1000-wide screen, columns
    // 60 to 63 give left 960 and width min(1000, 1008) − 960 = 40.
    const int32_t left = first_column * Tkvm_Bitmap::Tile, top = row * Tkvm_Bitmap::Tile;
    const int32_t width = std::min(screen.Width, end_column * Tkvm_Bitmap::Tile) - left;
    const int32_t height = std::min(screen.Height - top, Tkvm_Bitmap::Tile);
    const auto& colours = Tkvm_Palette::Colours();
    // converted_ is reused across calls and packed with a stride of width, which is why the pitch
    // below is width * 4 bytes.
    converted_.resize(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* indexes = screen.Row(top + y) + left;
        std::transform(indexes, indexes + width, converted_.begin() + ptrdiff_t(y) * width,
                       [&](uint8_t i) { return colours[i]; });
    }
    const SDL_Rect area{left, top, width, height};
    SDL_UpdateTexture(texture_, &area, converted_.data(), width * 4);
}

void Agent_Window::Draw(const Tkvm_Bitmap& screen)
{
    // Nothing happens until a frame or window event asked for a draw, nor while the texture's size
    // lags the screen's.
    if (!pending_ || !texture_ || screen.Width != width_ || screen.Height != height_)
        return;
    const int32_t columns = screen.Columns();
    // all_dirty_ turns into a full set of flags here, so a resize or whole-screen frame uploads
    // every tile.
    if (all_dirty_)
        std::fill(dirty_.begin(), dirty_.end(), 1);
    // Each run of changed tiles in a tile row goes up in one piece.
    for (int32_t row = 0; row < screen.Rows(); ++row) {
        uint8_t* flags = dirty_.data() + size_t(row) * size_t(columns);
        for (int32_t c = 0; c < columns;) {
            if (!flags[c]) {
                ++c;
                continue;
            }
            // Flags are cleared as a run is scanned: row flags 0 1 1 0 1 give two uploads, columns
            // 1–2 and column 4, and leave the row all zero.
            int32_t end = c;
            while (end < columns && flags[end])
                flags[end++] = 0;
            Upload(screen, c, end, row);
            c = end;
        }
    }
    // Cleared only after the uploads, so a frame shown before the next Draw sets pending_ again.
    all_dirty_ = pending_ = false;
    SDL_RenderClear(renderer_);
    // Stretches the texture over the whole window, which is why the cursor is rescaled next.
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    int shown_w = 0, shown_h = 0;
    SDL_GetWindowSize(window_, &shown_w, &shown_h);
    // Cursor x 960 on a 1920-wide screen in a 1280-wide window gives 640; max(1, ...) keeps a zero
    // size from dividing.
    const int x = cursor_x_ * shown_w / std::max(1, width_), y = cursor_y_ * shown_h / std::max(1, height_);
    SDL_SetRenderDrawColor(renderer_, 255, 0, 255, 255);
    SDL_RenderDrawLine(renderer_, x - 6, y, x + 6, y);
    SDL_RenderDrawLine(renderer_, x, y - 6, x, y + 6);
    // Back to black so the next RenderClear clears to black.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderPresent(renderer_);
}

bool Agent_Window::To_Screen(int32_t x, int32_t y, int32_t& screen_x, int32_t& screen_y) const
{
    int shown_w = 0, shown_h = 0;
    SDL_GetWindowSize(window_, &shown_w, &shown_h);
    if (shown_w <= 0 || shown_h <= 0 || width_ <= 0)
        return false;
    // The cursor scaling inverted plus the monitor's origin: window x 640 in a 1280-wide window
    // over a 1920-wide screen with monitor Left 1920 gives 2880. Before the first frame width_ is
    // 0, so no position is sent.
    screen_x = monitor_.Left + x * width_ / shown_w;
    screen_y = monitor_.Top + y * height_ / shown_h;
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
                pending_ = true;
            break;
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
            // The wheel carries no position (-1, -1); each notch of event.wheel.y counts 120, so
            // one notch up sends 120 and one down −120.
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
