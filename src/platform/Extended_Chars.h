#pragma once
// Reading an 80-bit real from decimal text, the platform's way: std::from_chars on Linux; on Windows
// the C library's strtold, since the C++ library's from_chars reads a long double there only to the
// precision of a double.

#include "platform/Types.h"

#include <string_view>

// True when the whole text is one number in the "C" form (digits, ".", sign, exponent), read into value.
bool Read_Extended(std::string_view text, Extended& value);
