/*
 * Builds the n-th alternative of a file name by putting " (n)" before its last extension.
 */
#include "platform/Numbered_File_Name.h"

std::u16string Numbered_File_Name(std::u16string_view name, int n)
{
    if (n <= 1)
        return std::u16string(name);
    const size_t dot = name.rfind(u'.');
    // A dot at position 0 is not an extension, so ".profile" with n = 2 gives ".profile (2)".
    const size_t stem = dot == std::u16string_view::npos || dot == 0 ? name.size() : dot;
    std::u16string numbered(name.substr(0, stem));
    numbered += u" (";
    for (char digit : std::to_string(n))
        numbered += char16_t(digit);
    return numbered + u")" + std::u16string(name.substr(stem));
}
