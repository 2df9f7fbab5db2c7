#pragma once
// The customer's X11 desktop: monitors from XRandR in the server's order, screen copies through
// shared memory (XShm), what changed since from XDamage reports heard on a thread of their own
// (X11_Damage_Watch), the pointer from XQueryPointer, input through XTest with the Windows
// virtual-key codes mapped to keysyms, Caps Lock and the held keys from XKB and the key map, and the
// clipboard through X11 selections (X11_Clipboard).

#include "app/remote/Tkvm_Desktop.h"

#include <memory>
#include <string>

struct X11_Desktop_Private;

class X11_Desktop : public Tkvm_Desktop {
public:
    // The display named (":N"), or $DISPLAY when empty; Open tells whether it could be reached.
    explicit X11_Desktop(const std::string& display = {});
    ~X11_Desktop() override;
    bool Open() const;

    std::vector<Tkvm_Monitor> Monitors() override;
    int32_t Primary_Monitor() override;
    Tkvm_Screen_Image Capture(const Tkvm_Monitor& area) override;
    bool Cursor_Position(int32_t& x, int32_t& y) override;
    std::optional<uint64_t> Change_Count() override;
    int Watch_Changes(std::function<void()> changed) override;
    void Stop_Watching(int watch) override;
    void Move_Pointer(int32_t x, int32_t y) override;
    void Press_Button(Tkvm_Button button, bool down) override;
    void Turn_Wheel(int32_t delta) override;
    void Press_Key(uint8_t code, bool up) override;
    Tkvm_Keyboard_State Keyboard_State() override;
    std::u16string Clipboard_Text() override;
    void Set_Clipboard_Text(const std::u16string& text) override;
    std::string Host_Name() override;

private:
    std::unique_ptr<X11_Desktop_Private> x_;
};

// The keysym of a Windows virtual-key code (US layout for the punctuation keys); 0 when none.
unsigned long Kvm_Keysym_Of(uint8_t code);
