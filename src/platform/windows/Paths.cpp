#include "platform/Paths.h"

#include "platform/windows/Wide_Path.h"

#include <windows.h>

char16_t Folder_Delimiter() { return u'\\'; }

std::u16string Program_Path()
{
    static const std::u16string path = [] {
        // Long paths do not fit MAX_PATH: grow the buffer until the name is not cut.
        for (DWORD size = MAX_PATH; size <= 32768; size *= 2) {
            std::wstring buffer(size, L'\0');
            const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
            if (length == 0)
                break;
            if (length < size)
                return From_Wide(std::wstring_view(buffer.data(), length));
        }
        return std::u16string();
    }();
    return path;
}
