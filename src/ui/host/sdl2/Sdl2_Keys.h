#pragma once
// SDL's keys and modifier states in the Windows terms the controls use.

#include "ui/windows/Window_Messages.h"

#include <cstdint>

// The virtual-key code of an SDL key (its keycode, and its scancode for keys whose keycode is a
// character of another script): letters, digits, F-keys, arrows, paging, editing keys, Tab, Enter,
// Escape, Backspace, the numeric pad and the left/right Shift, Ctrl and Alt codes; 0 for others.
uint16_t Sdl_Key_To_VK(int32_t keycode, int32_t scancode);
// The held keys of an SDL modifier state, with the mouse buttons of an SDL button mask.
TShiftState Sdl_Shift_State(uint16_t modifiers, uint32_t buttons);
