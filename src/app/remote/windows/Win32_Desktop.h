#pragma once
// The customer's Windows desktop: monitors from EnumDisplayMonitors in the system's order, screen
// copies by BitBlt from the screen into a 32-bit DIB section (layered windows included), the cursor
// from GetCursorInfo, input through SendInput, Caps Lock and the held keys from the key state, the
// clipboard's Unicode text (Win32_Clipboard) and the computer's DNS host name. The desktop
// duplication API would copy faster but Wine has none, so every copy is BitBlt's. No change reports:
// each frame is a new copy.

#include "app/remote/Tkvm_Desktop.h"
#include "app/remote/windows/Win32_Clipboard.h"

#include <windows.h>

class Win32_Desktop : public Tkvm_Desktop {
public:
    Win32_Desktop();
    ~Win32_Desktop() override;
    Win32_Desktop(const Win32_Desktop&) = delete;
    Win32_Desktop& operator=(const Win32_Desktop&) = delete;

    std::vector<Tkvm_Monitor> Monitors() override;
    int32_t Primary_Monitor() override;
    Tkvm_Screen_Image Capture(const Tkvm_Monitor& area) override;
    bool Cursor_Position(int32_t& x, int32_t& y) override;
    void Move_Pointer(int32_t x, int32_t y) override;
    void Press_Button(Tkvm_Button button, bool down) override;
    void Turn_Wheel(int32_t delta) override;
    void Press_Key(uint8_t code, bool up) override;
    Tkvm_Keyboard_State Keyboard_State() override;
    std::u16string Clipboard_Text() override;
    void Set_Clipboard_Text(const std::u16string& text) override;
    std::string Host_Name() override;

private:
    // A top-down 32-bit section of the size, selected into the memory DC, kept between copies of the
    // same size.
    bool Section(int32_t width, int32_t height);
    void Free_Section();

    HDC memory_dc_ = nullptr;
    HBITMAP section_ = nullptr;
    HGDIOBJ first_bitmap_ = nullptr;
    const uint32_t* pixels_ = nullptr;
    int32_t width_ = 0, height_ = 0;
    Win32_Clipboard clipboard_;
};

// Whether Windows needs the extended-key flag for the virtual key to mean the key pressed rather than
// its twin on the numeric keypad (or the left-hand one).
bool Kvm_Extended_Key(uint8_t code);
