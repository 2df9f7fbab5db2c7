/*
 * Copies a screen rectangle into a TBitmap; the bitmap's width and height give the rectangle's
 * size. When asked, the program's own visible top-level windows are hidden first, and a pause from
 * Settings, clamped to 50–5000 ms, passes before the copy. The same windows are shown again,
 * without being activated, whether or not the copy worked. An empty bitmap returns false at once.
 */
#include "platform/Screen_Capture.h"

#include "platform/Settings.h"
#include "platform/os/Os_Processes.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr int Min_Pause_Ms = 50;
constexpr int Max_Pause_Ms = 5000;

// The program's top-level windows that are on the screen now.
std::vector<HWND> Own_Visible_Windows()
{
    std::vector<HWND> own;
    const auto windows = Os_Top_Windows();
    if (!windows)
        return own;
    for (const TqTop_Window& window : *windows) {
        const HWND handle = reinterpret_cast<HWND>(window.Window);
        if (window.Pid == Os_Own_Process_Id() && IsWindowVisible(handle))
            own.push_back(handle);
    }
    return own;
}

void Hide_For_Pause(const std::vector<HWND>& windows)
{
    for (HWND window : windows)
        ShowWindow(window, SW_HIDE);
    const int pause = std::clamp(int(Settings().Capture_Pause_Ms), Min_Pause_Ms, Max_Pause_Ms);
    std::this_thread::sleep_for(std::chrono::milliseconds(pause));
}

// Copies the area from the screen (layered windows included) through a 32-bit top-down DIB; the
// parts beyond the virtual screen come out black. False when the system refuses the copy.
bool Copy_Screen_Area(TBitmap& bitmap, int left, int top)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = bitmap.Width();
    // A negative height makes the DIB top-down, so row y of the section matches row y of the
    // bitmap.
    info.bmiHeader.biHeight = -bitmap.Height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    const HBITMAP section = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool copied = false;
    if (memory && section && bits) {
        const HGDIOBJ previous = SelectObject(memory, section);
        PatBlt(memory, 0, 0, bitmap.Width(), bitmap.Height(), BLACKNESS);
        copied = BitBlt(memory, 0, 0, bitmap.Width(), bitmap.Height(), screen, left, top, SRCCOPY | CAPTUREBLT) != 0;
        // GDI may batch its drawing calls, and flushing makes sure the pixels are in the section
        // before they are read through bits.
        GdiFlush();
        SelectObject(memory, previous);
    }
    if (copied) {
        const auto* source = static_cast<const uint32_t*>(bits);
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x)
                bitmap.Row(y)[x] = source[int64_t(y) * bitmap.Width() + x] | 0xFF000000u;
    }
    if (section)
        DeleteObject(section);
    if (memory)
        DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return copied;
}

}  // namespace

bool Capture_Screen_Area(TBitmap& bitmap, int left, int top, bool hide_own_window)
{
    if (bitmap.Empty())
        return false;
    // When hide_own_window is false the list stays empty, so the loop that shows windows again
    // does nothing.
    const std::vector<HWND> hidden = hide_own_window ? Own_Visible_Windows() : std::vector<HWND>();
    if (hide_own_window)
        Hide_For_Pause(hidden);
    const bool copied = Copy_Screen_Area(bitmap, left, top);
    for (HWND window : hidden)
        ShowWindow(window, SW_SHOWNOACTIVATE);
    return copied;
}
