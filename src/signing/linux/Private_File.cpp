/*
 * Creates a file that must not exist yet, open only to its owner (mode 0600), writes the bytes in
 * one call and deletes it when writing or closing fails.
 */
#include "signing/Private_File.h"

#include <fcntl.h>
#include <unistd.h>

bool Write_New_Private_File(const std::filesystem::path& file, std::string_view bytes)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    if (::close(fd) == 0 && written)
        return true;
    ::unlink(file.c_str());
    return false;
}
