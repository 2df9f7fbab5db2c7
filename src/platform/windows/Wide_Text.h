#pragma once
// Wide text as Win32 takes it: wchar_t is UTF-16 here, so the text passes unchanged.

#include <string>
#include <string_view>

inline std::wstring Win_Text(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

inline std::u16string From_Win_Text(std::wstring_view text) { return std::u16string(text.begin(), text.end()); }

// A path with every "/" turned into the "\" that every Win32 interface reads (the shell's link and
// folder interfaces do not all take "/").
inline std::wstring Win_Path(std::u16string_view path)
{
    std::wstring native = Win_Text(path);
    for (wchar_t& c : native)
        if (c == L'/')
            c = L'\\';
    return native;
}
