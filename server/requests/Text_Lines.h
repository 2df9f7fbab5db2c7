#pragma once
// The non-empty lines of a text whose lines end with CR, LF or CR LF (field lists, user lists).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Nothing when the text holds more than max_lines non-empty lines: the list is not built then.
std::optional<std::vector<std::u16string>> Text_Lines(std::u16string_view text, size_t max_lines);
