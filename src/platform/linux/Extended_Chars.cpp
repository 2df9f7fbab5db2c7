/*
 * Parses text as an Extended number, succeeding only when from_chars consumes every character.
 */
#include "platform/Extended_Chars.h"

#include <charconv>

bool Read_Extended(std::string_view text, Extended& value)
{
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}
