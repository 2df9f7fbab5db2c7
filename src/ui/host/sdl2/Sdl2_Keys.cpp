/*
 * Maps SDL keycodes to Windows virtual-key codes: contiguous ranges first (letters, digits, F1 to
 * F24, keypad digits), then a fixed table, and last the physical scancode, so letter and digit
 * keys of non-Latin layouts still give a code. Sdl_Shift_State folds SDL modifier bits and
 * mouse-button bits into one TShiftState.
 */
#include "ui/host/sdl2/Sdl2_Keys.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Searched in order and the first match wins; Enter on the main keys and on the keypad both give
// VK_RETURN.
constexpr std::pair<int32_t, uint16_t> Key_Table[] = {
    {SDLK_BACKSPACE, VK_BACK}, {SDLK_TAB, VK_TAB}, {SDLK_RETURN, VK_RETURN}, {SDLK_KP_ENTER, VK_RETURN},
    {SDLK_ESCAPE, VK_ESCAPE}, {SDLK_SPACE, VK_SPACE}, {SDLK_PAGEUP, VK_PRIOR}, {SDLK_PAGEDOWN, VK_NEXT},
    {SDLK_END, VK_END}, {SDLK_HOME, VK_HOME}, {SDLK_LEFT, VK_LEFT}, {SDLK_UP, VK_UP}, {SDLK_RIGHT, VK_RIGHT},
    {SDLK_DOWN, VK_DOWN}, {SDLK_INSERT, VK_INSERT}, {SDLK_DELETE, VK_DELETE}, {SDLK_PAUSE, VK_PAUSE},
    {SDLK_CAPSLOCK, VK_CAPITAL}, {SDLK_LSHIFT, VK_LSHIFT}, {SDLK_RSHIFT, VK_RSHIFT},
    {SDLK_LCTRL, VK_LCONTROL}, {SDLK_RCTRL, VK_RCONTROL}, {SDLK_LALT, VK_LMENU}, {SDLK_RALT, VK_RMENU},
    {SDLK_LGUI, VK_LWIN}, {SDLK_RGUI, VK_RWIN}, {SDLK_APPLICATION, VK_APPS},
    {SDLK_KP_MULTIPLY, VK_MULTIPLY}, {SDLK_KP_PLUS, VK_ADD}, {SDLK_KP_MINUS, VK_SUBTRACT},
    {SDLK_KP_PERIOD, VK_DECIMAL}, {SDLK_KP_DIVIDE, VK_DIVIDE},
    {SDLK_SEMICOLON, 0xBA}, {SDLK_EQUALS, 0xBB}, {SDLK_COMMA, 0xBC}, {SDLK_MINUS, 0xBD}, {SDLK_PERIOD, 0xBE},
    {SDLK_SLASH, 0xBF}, {SDLK_BACKQUOTE, 0xC0}, {SDLK_LEFTBRACKET, 0xDB}, {SDLK_BACKSLASH, 0xDC},
    {SDLK_RIGHTBRACKET, 0xDD}, {SDLK_QUOTE, 0xDE},
};

// Indexed by digit, so the position found is the offset from VK_NUMPAD0; SDL places keypad 0 after
// keypad 9, so a range test would not yield the digit.
constexpr std::array<int32_t, 10> Keypad_Digits = {SDLK_KP_0, SDLK_KP_1, SDLK_KP_2, SDLK_KP_3, SDLK_KP_4,
                                                   SDLK_KP_5, SDLK_KP_6, SDLK_KP_7, SDLK_KP_8, SDLK_KP_9};

uint16_t From_Scancode(int32_t scancode)
{
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return uint16_t(VK_A + (scancode - SDL_SCANCODE_A));
    // SDL's scancodes run 1 to 9 and then 0, so 0 is tested on its own: SDL_SCANCODE_5 gives VK_0
    // + 1 + 4, that is VK_0 + 5.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return uint16_t(VK_0 + 1 + (scancode - SDL_SCANCODE_1));
    if (scancode == SDL_SCANCODE_0)
        return VK_0;
    return 0;
}

}  // namespace

uint16_t Sdl_Key_To_VK(int32_t keycode, int32_t scancode)
{
    // SDL letter keycodes are the lowercase ASCII letters, so the offset from 'a' is the offset
    // from VK_A.
    if (keycode >= SDLK_a && keycode <= SDLK_z)
        return uint16_t(VK_A + (keycode - SDLK_a));
    if (keycode >= SDLK_0 && keycode <= SDLK_9)
        return uint16_t(VK_0 + (keycode - SDLK_0));
    if (keycode >= SDLK_F1 && keycode <= SDLK_F12)
        return uint16_t(VK_F1 + (keycode - SDLK_F1));
    // F13 follows F12 among the virtual keys, so F13 maps to VK_F1 + 12.
    if (keycode >= SDLK_F13 && keycode <= SDLK_F24)
        return uint16_t(VK_F1 + 12 + (keycode - SDLK_F13));
    const auto digit = std::find(Keypad_Digits.begin(), Keypad_Digits.end(), keycode);
    if (digit != Keypad_Digits.end())
        return uint16_t(VK_NUMPAD0 + (digit - Keypad_Digits.begin()));
    for (const auto& [sdl, vk] : Key_Table)
        if (sdl == keycode)
            return vk;
    // A letter key of another layout (Hebrew, Arabic ...) still has its Latin position.
    return From_Scancode(scancode);
}

TShiftState Sdl_Shift_State(uint16_t modifiers, uint32_t buttons)
{
    TShiftState shift = 0;
    // KMOD_SHIFT, KMOD_CTRL and KMOD_ALT each cover the left and the right key.
    if (modifiers & KMOD_SHIFT)
        shift |= ssShift;
    if (modifiers & KMOD_CTRL)
        shift |= ssCtrl;
    if (modifiers & KMOD_ALT)
        shift |= ssAlt;
    if (buttons & SDL_BUTTON_LMASK)
        shift |= ssLeft;
    if (buttons & SDL_BUTTON_RMASK)
        shift |= ssRight;
    if (buttons & SDL_BUTTON_MMASK)
        shift |= ssMiddle;
    return shift;
}
