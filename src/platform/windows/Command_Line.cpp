/*
 * Appends arguments to a Windows command line, quoting and escaping each so the runtime's parser
 * gives it back unchanged.
 */
#include "platform/windows/Command_Line.h"

void Append_Command_Line_Argument(std::wstring& line, const std::wstring& argument)
{
    if (!line.empty())
        line.push_back(L' ');
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line.push_back(L'"');
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        line.push_back(c);
    }
    // These backslashes precede the closing quote, so they are doubled to stay literal.
    line.append(backslashes * 2, L'\\');
    line.push_back(L'"');
}
