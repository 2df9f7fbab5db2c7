#pragma once
// Shortcuts as freedesktop desktop entries: the Exec line of one.

#include <string>
#include <string_view>

// The Exec value of a desktop entry for the program and its arguments, quoted by the Desktop Entry
// rules (and escaped as a string value).
std::string Desktop_Exec(std::u16string_view program, std::u16string_view arguments);
