#include "tools/agent/Agent_Window.h"

#include "platform/Unicode.h"
#include "tools/agent/Agent_Tiles.h"

#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <string>
#include <vector>

// Keys go to the customer as Windows' virtual-key codes, Alt, F10, Alt+Space and Alt+F4 included:
// the window has no menu for them to open, and its close button ends the session. A low-level keyboard hook, installed while the window is active, takes the
// keys Windows would act on itself (the Windows keys, Alt+Tab, Alt+Esc, Ctrl+Esc) and sends them
// instead. Ctrl+Alt+Del and Windows+L stay the agent's own: no program sees them.
struct Agent_Window::Impl {
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    static LRESULT CALLBACK Keyboard_Hook(int code, WPARAM wparam, LPARAM lparam);
    // The window whose hook is installed: the active one.
    static Impl* Hooked;

    bool Handle(UINT message, WPARAM wparam, LPARAM lparam);
    void Key(WPARAM key, bool down);
    void Mouse(LPARAM position, uint8_t action);
    void Hook(bool active);
    void Resize(const Tkvm_Bitmap& screen);
    void Paint(HDC dc) const;

    HWND window = nullptr;
    HHOOK hook = nullptr;
    // Set while Pump dispatches the window's messages.
    const Send_Record* send = nullptr;
    bool closed = false;
    Agent_Tiles tiles;
    Tkvm_Monitor monitor;
    int32_t cursor_x = 0, cursor_y = 0;
    // The screen as a top-down 32-bit DIB (0x00RRGGBB is its BGRX in memory).
    std::vector<uint32_t> pixels;
};

Agent_Window::Impl* Agent_Window::Impl::Hooked = nullptr;

namespace {

constexpr wchar_t Class_Name[] = L"Orv_Agent_Window";
constexpr int Cross = 6;

bool Held(int key) { return GetKeyState(key) & 0x8000; }

uint8_t Modifier_State()
{
    return uint8_t((Held(VK_LCONTROL) ? qe_Left_Ctrl : 0) | (Held(VK_RCONTROL) ? qe_Right_Ctrl : 0) |
                   (Held(VK_LMENU) ? qe_Left_Alt : 0) | (Held(VK_RMENU) ? qe_Right_Alt : 0) |
                   (Held(VK_LSHIFT) ? qe_Left_Shift : 0) | (Held(VK_RSHIFT) ? qe_Right_Shift : 0));
}

bool Is_Modifier(WPARAM key) { return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU; }

// The keys that Windows acts on before the window sees them.
bool Kept_By_Windows(const KBDLLHOOKSTRUCT& key)
{
    const bool alt = key.flags & LLKHF_ALTDOWN;
    switch (key.vkCode) {
    case VK_LWIN:
    case VK_RWIN:
        return true;
    case VK_TAB:
        return alt;
    case VK_ESCAPE:
        return alt || Held(VK_CONTROL);
    default:
        return false;
    }
}

std::wstring Wide(const std::string& utf8)
{
    const std::u16string text = Utf8_To_Wide(utf8);
    return std::wstring(text.begin(), text.end());
}

}  // namespace

LRESULT CALLBACK Agent_Window::Impl::Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_NCCREATE)
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          LONG_PTR(reinterpret_cast<const CREATESTRUCTW*>(lparam)->lpCreateParams));
    auto* self = reinterpret_cast<Impl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && self->Handle(message, wparam, lparam))
        return 0;
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT CALLBACK Agent_Window::Impl::Keyboard_Hook(int code, WPARAM wparam, LPARAM lparam)
{
    const auto& key = *reinterpret_cast<const KBDLLHOOKSTRUCT*>(lparam);
    if (code == HC_ACTION && Hooked && Hooked->send && Kept_By_Windows(key)) {
        Hooked->Key(key.vkCode, wparam == WM_KEYDOWN || wparam == WM_SYSKEYDOWN);
        return 1;
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

bool Agent_Window::Impl::Handle(UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_CLOSE:
        // Closing the window ends the session; the window itself goes with Agent_Window.
        closed = true;
        return true;
    case WM_ACTIVATE:
        Hook(LOWORD(wparam) != WA_INACTIVE);
        return false;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        Paint(BeginPaint(window, &paint));
        EndPaint(window, &paint);
        return true;
    }
    case WM_ERASEBKGND:
        // The picture covers the whole window.
        return true;
    case WM_MOUSEMOVE:
        Mouse(lparam, qe_Mouse_None);
        return true;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        // Held while dragging outside the window, as the customer's desktop holds it.
        SetCapture(window);
        Mouse(lparam, message == WM_LBUTTONDOWN ? qe_Left_Down : message == WM_RBUTTONDOWN ? qe_Right_Down : qe_Middle_Down);
        return true;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        Mouse(lparam, message == WM_LBUTTONUP ? qe_Left_Up : message == WM_RBUTTONUP ? qe_Right_Up : qe_Middle_Up);
        if (!(wparam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)))
            ReleaseCapture();
        return true;
    case WM_MOUSEWHEEL:
        if (send)
            (*send)(Kvm_Mouse, Encode_Mouse({-1, -1, qe_Wheel, GET_WHEEL_DELTA_WPARAM(wparam)}));
        return true;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        Key(wparam, true);
        return true;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        Key(wparam, false);
        return true;
    case WM_SYSCHAR:
        // Alt+letter and Alt+Space went to the customer; no system menu opens here.
        return true;
    default:
        return false;
    }
}

void Agent_Window::Impl::Key(WPARAM key, bool down)
{
    // The IME's and SendInput's characters have no key of their own.
    if (!send || key == VK_PROCESSKEY || key == VK_PACKET || key > 0xFF)
        return;
    // Only a modifier's release needs telling: the new state lets go of it.
    if (down || Is_Modifier(key))
        (*send)(Kvm_Key, Encode_Key({uint8_t(key), Modifier_State()}));
}

void Agent_Window::Impl::Mouse(LPARAM position, uint8_t action)
{
    RECT client;
    GetClientRect(window, &client);
    const int32_t width = tiles.Width(), height = tiles.Height();
    if (!send || client.right <= 0 || client.bottom <= 0 || width <= 0)
        return;
    const int32_t x = monitor.Left + GET_X_LPARAM(position) * width / client.right;
    const int32_t y = monitor.Top + GET_Y_LPARAM(position) * height / client.bottom;
    (*send)(Kvm_Mouse, Encode_Mouse({x, y, action, 0}));
}

void Agent_Window::Impl::Hook(bool active)
{
    if (active && !hook) {
        hook = SetWindowsHookExW(WH_KEYBOARD_LL, Keyboard_Hook, GetModuleHandleW(nullptr), 0);
        Hooked = this;
    } else if (!active && hook) {
        UnhookWindowsHookEx(hook);
        hook = nullptr;
        Hooked = nullptr;
    }
}

void Agent_Window::Impl::Resize(const Tkvm_Bitmap& screen)
{
    pixels.assign(size_t(screen.Width) * size_t(screen.Height), 0);
    // Its size, or the monitor's work area less the frame when that is smaller.
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
    const DWORD style = DWORD(GetWindowLongPtrW(window, GWL_STYLE));
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    const int frame_w = frame.right - frame.left, frame_h = frame.bottom - frame.top;
    const int work_w = info.rcWork.right - info.rcWork.left, work_h = info.rcWork.bottom - info.rcWork.top;
    const double scale =
        std::max(0.1, std::min({1.0, double(work_w - frame_w) / screen.Width, double(work_h - frame_h) / screen.Height}));
    const int width = int(screen.Width * scale) + frame_w, height = int(screen.Height * scale) + frame_h;
    SetWindowPos(window, nullptr, info.rcWork.left + std::max(0, (work_w - width) / 2),
                 info.rcWork.top + std::max(0, (work_h - height) / 2), width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Agent_Window::Impl::Paint(HDC dc) const
{
    RECT client;
    GetClientRect(window, &client);
    const int32_t width = tiles.Width(), height = tiles.Height();
    if (pixels.size() != size_t(width) * size_t(height) || width <= 0) {
        FillRect(dc, &client, HBRUSH(GetStockObject(BLACK_BRUSH)));
        return;
    }
    BITMAPINFO bitmap{};
    bitmap.bmiHeader.biSize = sizeof bitmap.bmiHeader;
    bitmap.bmiHeader.biWidth = width;
    bitmap.bmiHeader.biHeight = -height;
    bitmap.bmiHeader.biPlanes = 1;
    bitmap.bmiHeader.biBitCount = 32;
    bitmap.bmiHeader.biCompression = BI_RGB;
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchDIBits(dc, 0, 0, client.right, client.bottom, 0, 0, width, height, pixels.data(), &bitmap, DIB_RGB_COLORS,
                  SRCCOPY);
    const int x = cursor_x * client.right / width, y = cursor_y * client.bottom / height;
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 255));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x - Cross, y, nullptr);
    LineTo(dc, x + Cross + 1, y);
    MoveToEx(dc, x, y - Cross, nullptr);
    LineTo(dc, x, y + Cross + 1);
    SelectObject(dc, old);
    DeleteObject(pen);
}

Agent_Window::Agent_Window() : impl_(std::make_unique<Impl>()) {}

Agent_Window::~Agent_Window()
{
    impl_->Hook(false);
    if (impl_->window)
        DestroyWindow(impl_->window);
}

bool Agent_Window::Open(const std::string& title)
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW info{};
    info.cbSize = sizeof info;
    info.lpfnWndProc = Impl::Procedure;
    info.hInstance = instance;
    info.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    info.lpszClassName = Class_Name;
    if (!RegisterClassExW(&info) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return false;
    impl_->window = CreateWindowExW(0, Class_Name, Wide(title).c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                    CW_USEDEFAULT, 640, 480, nullptr, nullptr, instance, impl_.get());
    if (!impl_->window)
        return false;
    ShowWindow(impl_->window, SW_SHOWNORMAL);
    return true;
}

void Agent_Window::Set_Title(const std::string& title) { SetWindowTextW(impl_->window, Wide(title).c_str()); }

void Agent_Window::Show(const Tkvm_Bitmap& screen, const Tkvm_Frame_Info& frame, const Tkvm_Monitor& monitor)
{
    impl_->monitor = monitor;
    impl_->cursor_x = frame.Cursor_X, impl_->cursor_y = frame.Cursor_Y;
    if (impl_->tiles.Mark(screen, frame))
        impl_->Resize(screen);
}

void Agent_Window::Draw(const Tkvm_Bitmap& screen)
{
    Impl& w = *impl_;
    if (!w.tiles.Pending(screen))
        return;
    w.tiles.Take(screen, [&](const Agent_Area& area) {
        Convert_Area(screen, area, w.pixels.data() + ptrdiff_t(area.Top) * screen.Width + area.Left, screen.Width);
    });
    // Painted now, not when the message queue gets round to it.
    InvalidateRect(w.window, nullptr, FALSE);
    UpdateWindow(w.window);
}

bool Agent_Window::Pump(const Send_Record& send)
{
    impl_->send = &send;
    MSG message;
    while (!impl_->closed && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    impl_->send = nullptr;
    return !impl_->closed;
}
