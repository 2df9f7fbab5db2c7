#pragma once
// Wide text as Win32 takes it, unchanged (wchar_t is UTF-16 here); paths go through Wide_Path instead.

#include <string>
#include <string_view>

inline std::wstring Win_Text(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }
