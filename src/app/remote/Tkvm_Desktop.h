#pragma once
// What a remote-control session needs of the customer's desktop: its monitors, a copy of a screen
// area, the cursor, synthetic mouse and keyboard input, the keyboard's state and the clipboard.
// Each platform folder has the real one (X11_Desktop in linux/); tests use a desktop of their own.

#include "app/remote/Kvm_Records.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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
    // A number that grows each time the screen may have changed (the X server's damage reports):
    // while it stands, the screen surely has not. Nothing when this desktop cannot tell.
    virtual std::optional<uint64_t> Change_Count() { return std::nullopt; }
    // Calls changed on the main thread soon after the count grows, and after the pointer was moved
    // through this desktop, until Stop_Watching is given the number returned; 0 (and no calls) when
    // this desktop cannot tell, and whoever waits for a change has to look for it.
    virtual int Watch_Changes(std::function<void()> /*changed*/) { return 0; }
    virtual void Stop_Watching(int /*watch*/) {}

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

// The desktop of the system the program runs on.
std::unique_ptr<Tkvm_Desktop> Open_Desktop();
