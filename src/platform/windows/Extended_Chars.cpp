#include "platform/Extended_Chars.h"

#include <cerrno>
#include <cstdlib>
#include <string>

bool Read_Extended(std::string_view text, Extended& value)
{
    // strtold takes more than from_chars does (spaces, a "+", hexadecimal, "inf"): only what
    // from_chars reads is handed on.
    if (text.empty() || text.find_first_not_of("0123456789.-eE") != std::string_view::npos)
        return false;
    const std::string terminated(text);
    char* end = nullptr;
    errno = 0;
    const long double read = std::strtold(terminated.c_str(), &end);
    if (end != terminated.c_str() + terminated.size() || errno == ERANGE)
        return false;
    value = read;
    return true;
}
