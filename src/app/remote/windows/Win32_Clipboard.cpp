#include "app/remote/windows/Win32_Clipboard.h"

#include <cstring>

namespace {

constexpr int Open_Tries = 20;
constexpr DWORD Retry_Pause_Ms = 5;

// A HGLOBAL holding the text and its terminator; null when it cannot be had.
HGLOBAL Global_Text(const std::u16string& text)
{
    const size_t bytes = (text.size() + 1) * sizeof(char16_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory)
        return nullptr;
    void* locked = GlobalLock(memory);
    if (!locked) {
        GlobalFree(memory);
        return nullptr;
    }
    std::memcpy(locked, text.c_str(), bytes);
    GlobalUnlock(memory);
    return memory;
}

}  // namespace

Win32_Clipboard::Win32_Clipboard()
{
    // A window of the system's STATIC class needs no class of its own.
    owner_ = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                             nullptr);
}

Win32_Clipboard::~Win32_Clipboard()
{
    if (owner_)
        DestroyWindow(owner_);
}

bool Win32_Clipboard::Open()
{
    for (int attempt = 0; attempt < Open_Tries; ++attempt) {
        if (OpenClipboard(owner_))
            return true;
        Sleep(Retry_Pause_Ms);
    }
    return false;
}

std::u16string Win32_Clipboard::Text()
{
    std::u16string text;
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !Open())
        return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const char16_t*>(GlobalLock(data))) {
            // Up to the terminator, never beyond the memory block.
            const size_t limit = GlobalSize(data) / sizeof(char16_t);
            size_t length = 0;
            while (length < limit && chars[length])
                ++length;
            text.assign(chars, length);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

void Win32_Clipboard::Set_Text(const std::u16string& text)
{
    // EmptyClipboard makes the window that opened the clipboard its owner; without one the text
    // could not be set.
    if (!owner_ || !Open())
        return;
    if (EmptyClipboard()) {
        HGLOBAL memory = Global_Text(text);
        // Once set, the memory is the system's.
        if (memory && !SetClipboardData(CF_UNICODETEXT, memory))
            GlobalFree(memory);
    }
    CloseClipboard();
}
