#pragma once
// The non-empty lines of a text whose lines end with CR, LF or CR LF (field lists, user lists).

#include <string>
#include <string_view>
#include <vector>

std::vector<std::u16string> Text_Lines(std::u16string_view text);
