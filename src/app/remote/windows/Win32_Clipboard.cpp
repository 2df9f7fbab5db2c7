#include "app/remote/windows/Win32_Clipboard.h"

Win32_Clipboard::Win32_Clipboard()
    // A window of the system's STATIC class needs no class of its own.
    : owner_(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                             nullptr)),
      system_(owner_)
{
}

Win32_Clipboard::~Win32_Clipboard()
{
    if (owner_)
        DestroyWindow(owner_);
}

void Win32_Clipboard::Set_Text(const std::u16string& text)
{
    // Emptying the clipboard makes the window that opened it its owner; without one the text could
    // not be set.
    if (owner_)
        system_.Set_Text(text);
}
