/*
 * Lists the desktop's monitors through EnumDisplayMonitors, which calls Add_Monitor once per
 * monitor with the result vector passed in its LPARAM, then puts the primary first; also reads the
 * cursor position.
 */
#include "ui/host/win32/Win32_Screen.h"

// After the framework's headers: windows.h defines some of their names (VK_..., HT...) as macros.
#include <windows.h>

#include <algorithm>

namespace {

TRect Rect_Of(const RECT& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

BOOL CALLBACK Add_Monitor(HMONITOR monitor, HDC, LPRECT, LPARAM list)
{
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    // A monitor whose info the system refuses is skipped; returning TRUE keeps the enumeration
    // going.
    if (GetMonitorInfoW(monitor, &info))
        reinterpret_cast<std::vector<TqMonitor>*>(list)->push_back(
            TqMonitor{Rect_Of(info.rcMonitor), Rect_Of(info.rcWork), (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
    return TRUE;
}

}  // namespace

std::vector<TqMonitor> Win32_Monitors()
{
    std::vector<TqMonitor> monitors;
    EnumDisplayMonitors(nullptr, nullptr, Add_Monitor, reinterpret_cast<LPARAM>(&monitors));
    // Stable, so the other monitors keep the system's order.
    std::stable_partition(monitors.begin(), monitors.end(), [](const TqMonitor& m) { return m.Primary; });
    return monitors;
}

TPoint Win32_Cursor_Pos()
{
    POINT point{};
    if (!GetCursorPos(&point))
        return {};
    return {point.x, point.y};
}
