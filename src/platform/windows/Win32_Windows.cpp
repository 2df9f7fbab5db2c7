/*
 * Lists the top-level windows with their owning process id and title, finds a window's process,
 * and brings a window to the front. TqWindow values are window handles carried as integers.
 * Handle_Of turns them back into HWND values. The list holds at most 65536 windows.
 */
#include "platform/os/Os_Processes.h"

#include "platform/TqApplication.h"

#include <windows.h>

#include <chrono>
#include <thread>

namespace {

constexpr size_t Max_Windows = 1 << 16;
// Longer than the 200 characters a title search reads.
constexpr int Title_Buffer = 256;
// Minimised, then restored after this pause: a window shown again this way comes to the front.
constexpr auto Restore_Pause = std::chrono::milliseconds(10);

HWND Handle_Of(TqWindow window) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(window)); }

BOOL CALLBACK Add_Window(HWND window, LPARAM list)
{
    auto& windows = *reinterpret_cast<std::vector<TqTop_Window>*>(list);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    wchar_t title[Title_Buffer] = {};
    const int length = GetWindowTextW(window, title, Title_Buffer);
    // A title that cannot be read, with a length of zero or less, is stored as an empty string.
    windows.push_back({TqWindow(reinterpret_cast<uintptr_t>(window)), pid,
                       std::u16string(title, title + (length > 0 ? length : 0))});
    // Returning FALSE stops EnumWindows once the cap is reached.
    return windows.size() < Max_Windows;
}

}  // namespace

std::optional<std::vector<TqTop_Window>> Os_Top_Windows()
{
    std::vector<TqTop_Window> windows;
    EnumWindows(Add_Window, reinterpret_cast<LPARAM>(&windows));
    // A list is always returned, even when the enumeration stops early.
    return windows;
}

TqProcess_Id Os_Window_Pid(TqWindow window)
{
    DWORD pid = 0;
    // GetWindowThreadProcessId returns zero for a window that no longer exists, which is passed on
    // as process id 0.
    return GetWindowThreadProcessId(Handle_Of(window), &pid) ? pid : 0;
}

void Os_Bring_To_Front(TqWindow target)
{
    const HWND window = Handle_Of(target);
    if (!IsWindow(window))
        return;
    // A window that no longer exists is left alone. Otherwise it is minimised, paused, restored
    // and maximised, then given the foreground and flashed.
    ShowWindow(window, SW_MINIMIZE);
    Process_Messages();
    std::this_thread::sleep_for(Restore_Pause);
    ShowWindow(window, SW_RESTORE);
    ShowWindow(window, SW_SHOWMAXIMIZED);
    SetForegroundWindow(window);
    FlashWindow(window, TRUE);
}
