/*
 * Reads this process's command line from /proc/self/cmdline, where arguments are separated by NUL
 * bytes, and splits it into strings; an unreadable file gives an empty list.
 */
#include "platform/Process_Arguments.h"

#include <fstream>
#include <iterator>

std::vector<std::string> Process_Arguments()
{
    std::vector<std::string> arguments;
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\0', start);
        if (end == std::string::npos)
            end = bytes.size();
        arguments.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return arguments;
}
