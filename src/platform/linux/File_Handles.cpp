#include "platform/File_Handles.h"

#include "platform/Paths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Sharing is kept with flock: the exclusive modes hold an exclusive lock for the life of the handle,
// mode 0 a shared one and mode 3 none, so a file being written cannot be opened with mode 0, 1 or 2, and
// a file being read cannot be opened for writing.

namespace {

// Opens Path with Flags and takes Lock (0 for none) without waiting; -1 when either fails.
int Open_Locked(const std::string& path, int flags, int lock)
{
    // Non-blocking, so that a named pipe or device never stalls the open; only regular files pass.
    const int handle = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
    if (handle < 0)
        return -1;
    struct stat info {};
    if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode) || (lock != 0 && ::flock(handle, lock | LOCK_NB) != 0)) {
        ::close(handle);
        return -1;
    }
    return handle;
}

int Descriptor(TqFile_Handle handle) { return int(handle); }

}  // namespace

TqFile_Handle Open_File_Handle(std::u16string_view path, uint8_t mode)
{
    const std::string os_path = Os_Path(path);
    switch (mode) {
    case 0:
        return Open_Locked(os_path, O_RDONLY, LOCK_SH);
    case 1:
        return Open_Locked(os_path, O_RDWR, LOCK_EX);
    case 2:
        return Open_Locked(os_path, O_RDWR | O_CREAT | O_EXCL, LOCK_EX);
    case 3:
        return Open_Locked(os_path, O_RDONLY, 0);
    default:
        return No_File_Handle;
    }
}

bool File_In_Use(std::u16string_view path)
{
    const std::string os_path = Os_Path(path);
    struct stat info {};
    if (::lstat(os_path.c_str(), &info) != 0 || S_ISLNK(info.st_mode))
        return false;
    const int handle = Open_Locked(os_path, O_RDONLY, LOCK_EX);
    if (handle < 0)
        return true;
    ::close(handle);
    return false;
}

bool Touch_File_Handle(TqFile_Handle handle) { return ::futimens(Descriptor(handle), nullptr) == 0; }

int64_t File_Handle_Position(TqFile_Handle handle)
{
    const off_t position = ::lseek(Descriptor(handle), 0, SEEK_CUR);
    return position < 0 ? -1 : int64_t(position);
}

bool Seek_File_Handle(TqFile_Handle handle, int64_t position)
{
    return position >= 0 && ::lseek(Descriptor(handle), off_t(position), SEEK_SET) == off_t(position);
}

int64_t File_Handle_Size(TqFile_Handle handle)
{
    struct stat info {};
    return ::fstat(Descriptor(handle), &info) == 0 ? int64_t(info.st_size) : -1;
}

bool Resize_File_Handle(TqFile_Handle handle, int64_t size)
{
    return size >= 0 && ::ftruncate(Descriptor(handle), off_t(size)) == 0;
}

uint32_t Read_File_Handle(TqFile_Handle handle, void* buffer, uint32_t count)
{
    uint32_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(Descriptor(handle), static_cast<uint8_t*>(buffer) + done, count - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += uint32_t(got);
    }
    return done;
}

uint32_t Write_File_Handle(TqFile_Handle handle, const void* buffer, uint32_t count)
{
    uint32_t done = 0;
    while (done < count) {
        const ssize_t put = ::write(Descriptor(handle), static_cast<const uint8_t*>(buffer) + done, count - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            break;
        done += uint32_t(put);
    }
    return done;
}
