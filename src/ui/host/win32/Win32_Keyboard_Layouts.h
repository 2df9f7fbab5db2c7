#pragma once
// The thread's keyboard layouts through Win32, named by their Windows locale ids (the low word of a
// keyboard layout handle: 1033 English, 1037 Hebrew ...).

#include <cstdint>

// The locale id of the layout in force.
uint16_t Win32_Keyboard_Layout();
// Makes the locale's layout the one of this thread's windows (the forms'), loading it when the
// user's list does not hold it yet; false when the system has no layout for the locale.
bool Win32_Activate_Keyboard_Layout(uint16_t lcid);
// The next layout of the user's list, as the system's own language hot key does.
void Win32_Activate_Next_Keyboard_Layout();
