#pragma once
// A command's parameter text as separate arguments.

#include <string>
#include <string_view>
#include <vector>

// Splits at blanks; a double-quoted run (quotes removed) stays in one argument, "" gives an empty one.
std::vector<std::u16string> Split_Parameters(std::u16string_view parameters);
