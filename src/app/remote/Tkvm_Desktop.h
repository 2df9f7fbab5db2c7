#pragma once
// What a remote-control session needs of the customer's desktop: its monitors, a copy of a screen
// area, the cursor, synthetic mouse and keyboard input, the keyboard's state and the clipboard.
// X11_Desktop (linux/) is the real one; tests use a desktop of their own.

#include "app/remote/Kvm_Records.h"

#include <cstdint>
#include <string>
#include <vector>

// 32-bit pixels (0x00RRGGBB) of a captured area, valid until the next capture.
struct Tkvm_Screen_Image {
    const uint32_t* Pixels = nullptr;
    int32_t Stride = 0;  // pixels from one row to the next
};

// Which keys a session start must put right: Caps Lock, and the six modifier keys still held down.
struct Tkvm_Keyboard_State {
    bool Caps_Lock_On = false;
    bool Caps_Lock_Down = false;
    // Down flags of the virtual keys 160 to 165 (left/right Shift, Control, Menu).
    bool Modifier_Down[6] = {};
};

enum class Tkvm_Button : uint8_t { Left, Middle, Right };

class Tkvm_Desktop {
public:
    virtual ~Tkvm_Desktop() = default;

    // In the system's order; empty when they cannot be read.
    virtual std::vector<Tkvm_Monitor> Monitors() = 0;
    virtual int32_t Primary_Monitor() = 0;
    // The area in desktop coordinates; Pixels is null on failure.
    virtual Tkvm_Screen_Image Capture(const Tkvm_Monitor& area) = 0;
    // Desktop coordinates; false when the position cannot be read.
    virtual bool Cursor_Position(int32_t& x, int32_t& y) = 0;
    // False only when the screen has surely not changed since the last call (the X server's damage
    // reports say so); true when it may have, or the desktop cannot tell.
    virtual bool Screen_May_Have_Changed() { return true; }

    virtual void Move_Pointer(int32_t x, int32_t y) = 0;
    virtual void Press_Button(Tkvm_Button button, bool down) = 0;
    // Windows wheel units: 120 per notch, positive away from the user.
    virtual void Turn_Wheel(int32_t delta) = 0;
    // A Windows virtual-key code pressed or released.
    virtual void Press_Key(uint8_t code, bool up) = 0;
    virtual Tkvm_Keyboard_State Keyboard_State() = 0;

    virtual std::u16string Clipboard_Text() = 0;
    virtual void Set_Clipboard_Text(const std::u16string& text) = 0;
    // The computer's name; empty when it cannot be read.
    virtual std::string Host_Name() = 0;
};
