#pragma once
// The Windows clipboard as UTF-16 text (CF_UNICODETEXT). Setting text needs an owner window: a
// message-only window of the thread that made the clipboard, which keeps the text offered after the
// call. Another program may hold the clipboard open for a moment, so opening it is tried a few times.

#include <string>

#include <windows.h>

class Win32_Clipboard {
public:
    Win32_Clipboard();
    ~Win32_Clipboard();
    Win32_Clipboard(const Win32_Clipboard&) = delete;
    Win32_Clipboard& operator=(const Win32_Clipboard&) = delete;

    // Empty when the clipboard holds no text or cannot be opened.
    std::u16string Text();
    void Set_Text(const std::u16string& text);

private:
    bool Open();

    HWND owner_ = nullptr;
};
