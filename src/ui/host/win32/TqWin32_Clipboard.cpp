#include "ui/host/win32/TqWin32_Clipboard.h"

#include <windows.h>

#include <cstring>

namespace {

// Another program may hold the clipboard for a moment: a few short retries.
constexpr int Open_Attempts = 10;
constexpr DWORD Open_Pause_Ms = 10;

// The clipboard, opened for the lifetime of the object.
class Open_Clipboard {
public:
    explicit Open_Clipboard(void* owner)
    {
        for (int attempt = 0; attempt < Open_Attempts && !Open_; ++attempt) {
            Open_ = OpenClipboard(static_cast<HWND>(owner)) != FALSE;
            if (!Open_)
                Sleep(Open_Pause_Ms);
        }
    }
    ~Open_Clipboard()
    {
        if (Open_)
            CloseClipboard();
    }
    Open_Clipboard(const Open_Clipboard&) = delete;
    Open_Clipboard& operator=(const Open_Clipboard&) = delete;

    explicit operator bool() const { return Open_; }

private:
    bool Open_ = false;
};

// The text of a global memory block, up to its terminator or its end, whichever comes first.
std::u16string Text_Of(HGLOBAL memory)
{
    const auto* units = static_cast<const char16_t*>(GlobalLock(memory));
    if (!units)
        return {};
    const size_t capacity = GlobalSize(memory) / sizeof(char16_t);
    size_t length = 0;
    while (length < capacity && units[length] != 0)
        ++length;
    std::u16string text(units, length);
    GlobalUnlock(memory);
    return text;
}

}  // namespace

void TqWin32_Clipboard::Clear()
{
    if (Open_Clipboard clipboard{Owner_})
        EmptyClipboard();
}

bool TqWin32_Clipboard::Has_Text()
{
    return IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE;
}

std::u16string TqWin32_Clipboard::Get_Text()
{
    Open_Clipboard clipboard{Owner_};
    if (!clipboard)
        return {};
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    return data ? Text_Of(data) : std::u16string();
}

bool TqWin32_Clipboard::Set_Text(std::u16string_view text)
{
    const size_t bytes = (text.size() + 1) * sizeof(char16_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory)
        return false;
    auto* units = static_cast<char16_t*>(GlobalLock(memory));
    if (!units) {
        GlobalFree(memory);
        return false;
    }
    std::memcpy(units, text.data(), text.size() * sizeof(char16_t));
    units[text.size()] = 0;
    GlobalUnlock(memory);
    Open_Clipboard clipboard{Owner_};
    // Once the clipboard has taken the block, the block is the system's.
    if (!clipboard || !EmptyClipboard() || !SetClipboardData(CF_UNICODETEXT, memory)) {
        GlobalFree(memory);
        return false;
    }
    return true;
}
