#pragma once
// Paths as Win32 takes them: UTF-16 with every "/" turned into "\".

#include <string>
#include <string_view>

std::wstring Wide_Path(std::u16string_view path);
// A Win32 text as our wide text.
std::u16string From_Wide(std::wstring_view text);
