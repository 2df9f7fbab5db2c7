#pragma once
// Turns the mouse, keyboard, text and IME messages of one form's Win32 window into the form's
// input. The key codes are the window system's own; what needs more than a translation:
// - the mouse is captured from a press until the last button is released, so that a drag outside
//   the window still reports to it, and a lost capture ends the form's own moving or sizing;
// - the mouse leaving the window is asked for (TrackMouseEvent) on its first move inside;
// - typed characters come from WM_CHAR (dead keys already combined), the two halves of a surrogate
//   pair as one text; the control characters are left out, since the form makes those from the
//   key-downs (Return, Backspace, Ctrl+letter) as the keys arrive;
// - an IME's result string arrives whole from WM_IME_COMPOSITION.

#include <cstdint>

class TCustomForm;

// A window message in plain types, so that this header needs no windows.h.
struct Win32_Message {
    void* Window = nullptr;
    uint32_t Msg = 0;
    uintptr_t WParam = 0;
    intptr_t LParam = 0;
};

class TqWin32_Input {
public:
    // True when the message was input for the form, with the window procedure's answer in result.
    // False when the system's default procedure is to handle it, as the message now reads (the
    // IME's message loses the result string that the form already took).
    bool Handle(TCustomForm& form, Win32_Message& message, intptr_t& result);

private:
    void Mouse_Move(TCustomForm& form, const Win32_Message& message);
    void Character(TCustomForm& form, char16_t unit);
    void Capture_Lost(TCustomForm& form, const Win32_Message& message);

    bool Tracking_Leave_ = false;
    char16_t High_Surrogate_ = 0;
};
