/*
 * Gives the Linux folder delimiter and the program's own path, read once from /proc/self/exe and
 * cached.
 */
#include "platform/Paths.h"

#include <unistd.h>

#include <climits>

char16_t Folder_Delimiter() { return u'/'; }

std::u16string Program_Path()
{
    static const std::u16string path = [] {
        char buffer[PATH_MAX];
        ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        return length > 0 ? From_Os_Path(std::string_view(buffer, size_t(length))) : std::u16string();
    }();
    return path;
}
