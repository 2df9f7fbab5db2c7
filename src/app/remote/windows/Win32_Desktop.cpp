/*
 * Drives the local Windows desktop for remote control: monitors, screen copies, the cursor,
 * synthesised mouse and keyboard input, keyboard state, the clipboard and the host name. Capture
 * copies into one DIB section owned by the object, so each image points into memory that the next
 * copy reuses. That memory is freed when the size changes or the desktop is destroyed. Monitors
 * and Primary_Monitor each run their own EnumDisplayMonitors pass and count in the same order.
 */
#include "app/remote/windows/Win32_Desktop.h"

#include "platform/Unicode.h"

#include <algorithm>

namespace {

// Enumeration callback whose LPARAM carries the vector to fill. A monitor whose info cannot be
// read is left out, and returning TRUE keeps the enumeration going.
BOOL CALLBACK Add_Monitor(HMONITOR monitor, HDC, LPRECT, LPARAM list)
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info))
        reinterpret_cast<std::vector<MONITORINFO>*>(list)->push_back(info);
    return TRUE;
}

// The monitors' rectangles in EnumDisplayMonitors' order, with their flags.
std::vector<MONITORINFO> Monitor_Infos()
{
    std::vector<MONITORINFO> infos;
    EnumDisplayMonitors(nullptr, nullptr, Add_Monitor, reinterpret_cast<LPARAM>(&infos));
    return infos;
}

// A position on the virtual desktop as SendInput's absolute coordinates: 0 at the first pixel,
// 65535 at the last.
LONG Normalised(int32_t position, int metric_origin, int metric_size)
{
    const int origin = GetSystemMetrics(metric_origin);
    const int size = GetSystemMetrics(metric_size);
    // A size of 0 would divide by zero below; with a size of 1 every position is 0 anyway.
    if (size <= 1)
        return 0;
    // The system takes pixel = normalised * size / 65536, rounding down: the smallest normalised
    // value that gives the pixel lands on it exactly at every screen size.
    const int offset = std::clamp(position - origin, 0, size - 1);
    // The sum is done in 64 bits because offset * 65536 passes 2^31 once offset reaches 32768. For
    // a 1920-pixel width, offset 1 gives (65536 + 1919) / 1920 = 35, and 35 * 1920 / 65536 rounds
    // down to 1.
    return LONG((int64_t(offset) * 65536 + size - 1) / size);
}

// Sends one mouse event; the defaults give no movement and no wheel data.
void Send_Mouse(DWORD flags, LONG x = 0, LONG y = 0, DWORD data = 0)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = x;
    input.mi.dy = y;
    input.mi.mouseData = data;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof input);
}

// The high bit of GetAsyncKeyState is set while the key is down.
bool Down(int virtual_key) { return GetAsyncKeyState(virtual_key) & 0x8000; }

}  // namespace

bool Kvm_Extended_Key(uint8_t code)
{
    switch (code) {
    case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME:
    case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN:
    case VK_INSERT: case VK_DELETE:
    case VK_LWIN: case VK_RWIN: case VK_APPS:
    case VK_DIVIDE: case VK_NUMLOCK:
    case VK_RCONTROL: case VK_RMENU:
        return true;
    default:
        return false;
    }
}

// The memory DC is compatible with the screen; when it cannot be made, every Capture gives an
// empty image.
Win32_Desktop::Win32_Desktop() : memory_dc_(CreateCompatibleDC(nullptr)) {}

Win32_Desktop::~Win32_Desktop()
{
    // The section is freed first because it is still selected into the DC.
    Free_Section();
    if (memory_dc_)
        DeleteDC(memory_dc_);
}

std::vector<Tkvm_Monitor> Win32_Desktop::Monitors()
{
    std::vector<Tkvm_Monitor> monitors;
    for (const MONITORINFO& info : Monitor_Infos()) {
        const RECT& r = info.rcMonitor;
        monitors.push_back({r.left, r.top, r.right - r.left, r.bottom - r.top});
    }
    // Falls back to the primary screen's size at 0,0, so callers always get at least one monitor.
    if (monitors.empty())
        monitors.push_back({0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
    return monitors;
}

int32_t Win32_Desktop::Primary_Monitor()
{
    const std::vector<MONITORINFO> infos = Monitor_Infos();
    for (size_t i = 0; i < infos.size(); ++i)
        if (infos[i].dwFlags & MONITORINFOF_PRIMARY)
            return int32_t(i);
    // Returns 0 when no monitor carries the primary flag.
    return 0;
}

void Win32_Desktop::Free_Section()
{
    if (!section_)
        return;
    // Selecting the DC's first bitmap back releases the section from the DC before it is deleted.
    SelectObject(memory_dc_, first_bitmap_);
    DeleteObject(section_);
    section_ = nullptr;
    pixels_ = nullptr;
    width_ = height_ = 0;
}

bool Win32_Desktop::Section(int32_t width, int32_t height)
{
    // A copy of the same size reuses the section and overwrites its pixels.
    if (section_ && width_ == width && height_ == height)
        return true;
    Free_Section();
    if (!memory_dc_ || width <= 0 || height <= 0)
        return false;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down: row 0 first
    info.bmiHeader.biPlanes = 1;
    // 32 bits with BI_RGB make each pixel one uint32_t, and each row exactly width pixels long.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    section_ = CreateDIBSection(memory_dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section_ || !bits) {
        if (section_)
            DeleteObject(section_);
        section_ = nullptr;
        return false;
    }
    // The DC's original bitmap is kept so Free_Section can put it back.
    first_bitmap_ = SelectObject(memory_dc_, section_);
    pixels_ = static_cast<const uint32_t*>(bits);
    width_ = width;
    height_ = height;
    return true;
}

Tkvm_Screen_Image Win32_Desktop::Capture(const Tkvm_Monitor& area)
{
    if (!Section(area.Width, area.Height))
        return {};
    HDC screen = GetDC(nullptr);
    if (!screen)
        return {};
    // CAPTUREBLT: layered windows (tool tips, menus that fade) are part of what the customer sees.
    const bool copied =
        BitBlt(memory_dc_, 0, 0, area.Width, area.Height, screen, area.Left, area.Top, SRCCOPY | CAPTUREBLT);
    ReleaseDC(nullptr, screen);
    GdiFlush();  // the section's bits are read directly
    if (!copied)
        return {};
    // The image points into the section, so it is valid until a Capture of another size or the
    // desktop's destruction.
    return {pixels_, area.Width};
}

bool Win32_Desktop::Cursor_Position(int32_t& x, int32_t& y)
{
    CURSORINFO info{};
    info.cbSize = sizeof info;
    POINT point{};
    // GetCursorInfo is tried first, and GetCursorPos is the fallback.
    if (GetCursorInfo(&info))
        point = info.ptScreenPos;
    else if (!GetCursorPos(&point))
        return false;
    x = point.x;
    y = point.y;
    return true;
}

void Win32_Desktop::Move_Pointer(int32_t x, int32_t y)
{
    // With VIRTUALDESK the 0..65535 range spans the whole virtual desktop, so each axis is scaled
    // by the virtual screen's origin and size rather than by one monitor's.
    Send_Mouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK,
               Normalised(x, SM_XVIRTUALSCREEN, SM_CXVIRTUALSCREEN), Normalised(y, SM_YVIRTUALSCREEN, SM_CYVIRTUALSCREEN));
}

void Win32_Desktop::Press_Button(Tkvm_Button button, bool down)
{
    static constexpr DWORD Down_Flags[] = {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_RIGHTDOWN};
    static constexpr DWORD Up_Flags[] = {MOUSEEVENTF_LEFTUP, MOUSEEVENTF_MIDDLEUP, MOUSEEVENTF_RIGHTUP};
    // The button's value indexes both tables: 0 is left, 1 middle and 2 right.
    Send_Mouse((down ? Down_Flags : Up_Flags)[int(button)]);
}

void Win32_Desktop::Turn_Wheel(int32_t delta)
{
    if (delta != 0)
        Send_Mouse(MOUSEEVENTF_WHEEL, 0, 0, DWORD(delta));
}

void Win32_Desktop::Press_Key(uint8_t code, bool up)
{
    // Code 0 stands for no key and sends nothing.
    if (code == 0)
        return;
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = code;
    // The scan code too, for programs that read it rather than the virtual key.
    input.ki.wScan = WORD(MapVirtualKeyW(code, MAPVK_VK_TO_VSC));
    // Extended keys carry the flag on both the press and the release.
    input.ki.dwFlags = (Kvm_Extended_Key(code) ? KEYEVENTF_EXTENDEDKEY : 0) | (up ? KEYEVENTF_KEYUP : 0);
    SendInput(1, &input, sizeof input);
}

Tkvm_Keyboard_State Win32_Desktop::Keyboard_State()
{
    Tkvm_Keyboard_State state;
    // The low bit of GetKeyState is Caps Lock's toggle state.
    state.Caps_Lock_On = GetKeyState(VK_CAPITAL) & 1;
    state.Caps_Lock_Down = Down(VK_CAPITAL);
    // Reads six modifiers from VK_LSHIFT upward in virtual-key order: left and right Shift, then
    // Control, then Alt.
    for (int key = 0; key < 6; ++key)
        state.Modifier_Down[key] = Down(VK_LSHIFT + key);
    return state;
}

std::u16string Win32_Desktop::Clipboard_Text() { return clipboard_.Text(); }

void Win32_Desktop::Set_Clipboard_Text(const std::u16string& text) { clipboard_.Set_Text(text); }

std::string Win32_Desktop::Host_Name()
{
    DWORD size = 0;
    // This first call fails but sets size to the length including the terminating null.
    GetComputerNameExW(ComputerNameDnsHostname, nullptr, &size);
    if (size == 0)
        return {};
    std::u16string name(size, u'\0');
    if (!GetComputerNameExW(ComputerNameDnsHostname, reinterpret_cast<wchar_t*>(name.data()), &size))
        return {};
    // On success size is the length without the null, so the resize drops the null.
    name.resize(size);
    return Wide_To_Utf8(name);
}

// The platform's factory for the desktop.
std::unique_ptr<Tkvm_Desktop> Open_Desktop() { return std::make_unique<Win32_Desktop>(); }
