#include "platform/Log_File.h"

#include "platform/File_Primitives.h"
#include "platform/Paths.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr char Bom[3] = {'\xEF', '\xBB', '\xBF'};

bool Starts_With_Bom(int fd)
{
    char head[3] = {};
    ssize_t got = pread(fd, head, sizeof head, 0);
    return got == 3 && head[0] == Bom[0] && head[1] == Bom[1] && head[2] == Bom[2];
}

bool Prepare(int fd)
{
    if (Starts_With_Bom(fd))
        return lseek(fd, 0, SEEK_END) >= 0;
    return ftruncate(fd, 0) == 0 && lseek(fd, 0, SEEK_SET) == 0 && Os_Write_All(fd, Bom, sizeof Bom);
}

}  // namespace

bool Append_Log_Entry(const std::u16string& path, std::string_view entry)
{
    int fd = open(Os_Path(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool written = Prepare(fd) && Os_Write_All(fd, entry.data(), entry.size());
    // A plain close: logging a failed close here would only wait for the flag this writer holds.
    return close(fd) == 0 && written;
}
