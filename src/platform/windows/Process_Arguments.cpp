/*
 * Splits the process's command line by the system's own quoting rules and converts each argument
 * from UTF-16 to UTF-8; the list is empty if the split fails.
 */
#include "platform/Process_Arguments.h"

#include "platform/Unicode.h"

#include <windows.h>
#include <shellapi.h>

std::vector<std::string> Process_Arguments()
{
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!words)
        return arguments;
    for (int i = 0; i < count; ++i)
        arguments.push_back(Wide_To_Utf8(reinterpret_cast<const char16_t*>(words[i])));
    LocalFree(words);
    return arguments;
}
