#include "ui/host/win32/TqWin32_Input.h"

#include "ui/host/win32/Win32_Screen.h"
#include "ui/windows/TCustomForm.h"

// After the framework's headers: windows.h defines some of their names (VK_..., HT...) as macros.
#include <windows.h>
#include <imm.h>
#include <windowsx.h>

#include <string>

namespace {

struct Button_Message {
    UINT Msg;
    TMouseButton Button;
    bool Down;
    bool Double;
};

constexpr Button_Message Button_Messages[] = {
    {WM_LBUTTONDOWN, mbLeft, true, false},   {WM_LBUTTONDBLCLK, mbLeft, true, true},
    {WM_LBUTTONUP, mbLeft, false, false},    {WM_RBUTTONDOWN, mbRight, true, false},
    {WM_RBUTTONDBLCLK, mbRight, true, true}, {WM_RBUTTONUP, mbRight, false, false},
    {WM_MBUTTONDOWN, mbMiddle, true, false}, {WM_MBUTTONDBLCLK, mbMiddle, true, true},
    {WM_MBUTTONUP, mbMiddle, false, false},
};

constexpr WPARAM Any_Button = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON;

bool Held(int key)
{
    return GetKeyState(key) < 0;
}

// The held keys and buttons as the thread's key state has them for the message being handled.
TShiftState Key_Shift_State()
{
    TShiftState shift = 0;
    if (Held(VK_SHIFT))
        shift |= ssShift;
    if (Held(VK_CONTROL))
        shift |= ssCtrl;
    if (Held(VK_MENU))
        shift |= ssAlt;
    if (Held(VK_LBUTTON))
        shift |= ssLeft;
    if (Held(VK_RBUTTON))
        shift |= ssRight;
    if (Held(VK_MBUTTON))
        shift |= ssMiddle;
    return shift;
}

// The same from a mouse message's flags (which do not carry Alt).
TShiftState Mouse_Shift_State(WPARAM flags)
{
    TShiftState shift = 0;
    if (flags & MK_SHIFT)
        shift |= ssShift;
    if (flags & MK_CONTROL)
        shift |= ssCtrl;
    if (Held(VK_MENU))
        shift |= ssAlt;
    if (flags & MK_LBUTTON)
        shift |= ssLeft;
    if (flags & MK_RBUTTON)
        shift |= ssRight;
    if (flags & MK_MBUTTON)
        shift |= ssMiddle;
    return shift;
}

TPoint Point_Of(intptr_t lparam)
{
    return {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
}

const Button_Message* Button_Of(uint32_t msg)
{
    for (const Button_Message& button : Button_Messages)
        if (button.Msg == msg)
            return &button;
    return nullptr;
}

void Mouse_Button(TCustomForm& form, HWND window, const Button_Message& button, WPARAM flags, intptr_t lparam)
{
    const TPoint point = Point_Of(lparam);
    const TShiftState shift = Mouse_Shift_State(flags);
    if (button.Down) {
        SetCapture(window);
        form.Input().Mouse_Down(button.Button, shift, point, button.Double);
        return;
    }
    form.Input().Mouse_Up(button.Button, shift, point);
    // The form may be gone by now: only the window's own state is touched.
    if (!(flags & Any_Button) && GetCapture() == window)
        ReleaseCapture();
}

// The wheel message's point is on the screen.
void Mouse_Wheel(TCustomForm& form, HWND window, WPARAM wparam, intptr_t lparam)
{
    POINT point{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    ScreenToClient(window, &point);
    form.Input().Mouse_Wheel(GET_WHEEL_DELTA_WPARAM(wparam), Mouse_Shift_State(GET_KEYSTATE_WPARAM(wparam)),
                             {point.x, point.y});
}

std::u16string Composition_Result(HWND window)
{
    HIMC context = ImmGetContext(window);
    if (!context)
        return {};
    std::u16string text;
    const LONG bytes = ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0);
    if (bytes > 0) {
        text.resize(size_t(bytes) / sizeof(char16_t));
        ImmGetCompositionStringW(context, GCS_RESULTSTR, text.data(), DWORD(bytes));
    }
    ImmReleaseContext(window, context);
    return text;
}

// A code point of WM_UNICHAR as UTF-16.
std::u16string Utf16_Of(uint32_t code_point)
{
    if (code_point < 0x10000)
        return std::u16string(1, char16_t(code_point));
    code_point -= 0x10000;
    return {char16_t(0xD800 + (code_point >> 10)), char16_t(0xDC00 + (code_point & 0x3FF))};
}

bool Is_Control(uint32_t code_point)
{
    return code_point < 0x20 || code_point == 0x7F;
}

}  // namespace

bool TqWin32_Input::Handle(TCustomForm& form, Win32_Message& message, intptr_t& result)
{
    auto* window = static_cast<HWND>(message.Window);
    result = 0;
    switch (message.Msg) {
    case WM_MOUSEMOVE:
        Mouse_Move(form, message);
        return true;
    case WM_MOUSELEAVE:
        Tracking_Leave_ = false;
        form.Input().Mouse_Exit();
        return true;
    case WM_MOUSEWHEEL:
        Mouse_Wheel(form, window, message.WParam, message.LParam);
        return true;
    case WM_CAPTURECHANGED:
        Capture_Lost(form, message);
        return true;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        const auto key = uint16_t(message.WParam);
        // The IME's and SendInput's characters follow as messages of their own.
        if (key == VK_PROCESSKEY || key == VK_PACKET)
            return false;
        form.Input().Key_Down(Generic_VK(key), Key_Shift_State());
        // Alt+F4 still closes the window, through the system's close command and WM_CLOSE.
        return !(message.Msg == WM_SYSKEYDOWN && key == VK_F4);
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
        // Taken, so that a lone Alt does not enter the (absent) menu.
        form.Input().Key_Up(Generic_VK(uint16_t(message.WParam)), Key_Shift_State());
        return true;
    case WM_CHAR:
    case WM_IME_CHAR:
        Character(form, char16_t(message.WParam));
        return true;
    case WM_SYSCHAR:
        // Alt+letter types nothing and has no menu to open here.
        return true;
    case WM_UNICHAR:
        if (message.WParam == UNICODE_NOCHAR) {
            result = TRUE;
            return true;
        }
        if (!Is_Control(uint32_t(message.WParam)) && message.WParam < 0x110000)
            form.Input().Text(Utf16_Of(uint32_t(message.WParam)));
        return true;
    case WM_IME_COMPOSITION:
        if (message.LParam & GCS_RESULTSTR) {
            // The default procedure would send the result again as WM_IME_CHARs.
            message.LParam &= ~intptr_t(GCS_RESULTSTR);
            form.Input().Text(Composition_Result(window));
        }
        return false;
    default:
        break;
    }
    if (const Button_Message* button = Button_Of(message.Msg)) {
        Mouse_Button(form, window, *button, message.WParam, message.LParam);
        return true;
    }
    return false;
}

void TqWin32_Input::Mouse_Move(TCustomForm& form, const Win32_Message& message)
{
    if (!Tracking_Leave_) {
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof(track);
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = static_cast<HWND>(message.Window);
        Tracking_Leave_ = TrackMouseEvent(&track) != FALSE;
    }
    form.Input().Mouse_Move(Mouse_Shift_State(message.WParam), Point_Of(message.LParam));
}

void TqWin32_Input::Character(TCustomForm& form, char16_t unit)
{
    if (unit >= 0xD800 && unit < 0xDC00) {
        High_Surrogate_ = unit;
        return;
    }
    const char16_t high = High_Surrogate_;
    High_Surrogate_ = 0;
    if (unit >= 0xDC00 && unit < 0xE000) {
        // A low half without its high half is dropped rather than typed alone.
        if (high)
            form.Input().Text(std::u16string{high, unit});
        return;
    }
    if (!Is_Control(unit))
        form.Input().Text(std::u16string_view(&unit, 1));
}

void TqWin32_Input::Capture_Lost(TCustomForm& form, const Win32_Message& message)
{
    if (reinterpret_cast<HWND>(message.LParam) == static_cast<HWND>(message.Window))
        return;
    // The button's release will never reach this window: whatever the press began ends here.
    TWinControl* captured = TWinControl::Get_Capture();
    if (captured && captured->Parent_Form() == &form)
        TWinControl::Release_Capture();
    if (form.Input().Drag_Code() != 0) {
        const TPoint cursor = form.ScreenToClient(Win32_Cursor_Pos());
        form.Input().Mouse_Up(mbLeft, Key_Shift_State(), cursor);
    }
}
