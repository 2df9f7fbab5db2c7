/*
 * Copies UTF-16 units to and from wchar_t; only Wide_Path also turns "/" into "\".
 */
#include "platform/windows/Wide_Path.h"

#include <algorithm>

std::wstring Wide_Path(std::u16string_view path)
{
    std::wstring wide(path.begin(), path.end());
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    return wide;
}

std::u16string From_Wide(std::wstring_view text) { return std::u16string(text.begin(), text.end()); }
