#pragma once
// The Windows clipboard as UTF-16 text for the remote-control desktop: the window host's clipboard
// (TqWin32_Clipboard) with an owner window of its own, since setting text needs one: a message-only
// window of the thread that made the clipboard, which keeps the text offered after the call.

#include "ui/host/win32/TqWin32_Clipboard.h"

#include <string>

#include <windows.h>

class Win32_Clipboard {
public:
    Win32_Clipboard();
    ~Win32_Clipboard();
    Win32_Clipboard(const Win32_Clipboard&) = delete;
    Win32_Clipboard& operator=(const Win32_Clipboard&) = delete;

    // Empty when the clipboard holds no text or cannot be opened.
    std::u16string Text() { return system_.Get_Text(); }
    void Set_Text(const std::u16string& text);

private:
    HWND owner_ = nullptr;
    TqWin32_Clipboard system_{nullptr};
};
