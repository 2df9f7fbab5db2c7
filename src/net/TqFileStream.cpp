#include "net/TqFileStream.h"

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const Open_Error_Texts[4] = {
    "OpenFileStream ERROR opening file as Readonly: ",
    "OpenFileStream ERROR opening file for update: ",
    "OpenFileStream ERROR creating new file: ",
    "OpenFileStream ERROR opening file as Readonly with Write sharing: ",
};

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

// True when the path may be replaced: nothing is there, a link is there (it is replaced, never
// followed), or a file that no stream holds.
bool Not_In_Use(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || S_ISLNK(info.st_mode))
        return true;
    const int handle = Open_Locked(path, O_RDONLY, LOCK_EX);
    if (handle < 0)
        return false;
    ::close(handle);
    return true;
}

int Open_Handle(const std::u16string& file_name, uint8_t mode)
{
    const std::string path = Os_Path(file_name);
    switch (mode) {
    case 0:
        return Open_Locked(path, O_RDONLY, LOCK_SH);
    case 1:
        return Open_Locked(path, O_RDWR, LOCK_EX);
    case 2:
        // A file that another stream holds is in use, as it would be for the system's own file API.
        if (!Not_In_Use(path) || !Delete_File(file_name, 1))
            return -1;
        return Open_Locked(path, O_RDWR | O_CREAT | O_EXCL, LOCK_EX);
    case 3:
        return Open_Locked(path, O_RDONLY, 0);
    default:
        return -1;
    }
}

}  // namespace

TqFileStream::TqFileStream(int handle, std::u16string file_name)
    : File_Handle(handle), File_Name_For_Log(std::move(file_name))
{
}

TqFileStream::~TqFileStream()
{
    Close_Handle(File_Handle, u"TqFileStream " + File_Name_For_Log);
}

int64_t TqFileStream::GetPosition()
{
    const off_t position = ::lseek(File_Handle, 0, SEEK_CUR);
    return position < 0 ? 0 : int64_t(position);
}

void TqFileStream::SetPosition(int64_t position)
{
    ::lseek(File_Handle, off_t(std::clamp<int64_t>(position, 0, GetSize())), SEEK_SET);
}

int64_t TqFileStream::GetSize()
{
    struct stat info {};
    return ::fstat(File_Handle, &info) == 0 ? int64_t(info.st_size) : 0;
}

void TqFileStream::SetSize(int64_t size)
{
    const int64_t position = GetPosition();
    size = std::max<int64_t>(size, 0);
    if (::ftruncate(File_Handle, off_t(size)) != 0)
        Write_Log(u"TqFileStream SetSize failed on " + File_Name_For_Log);
    SetPosition(std::min(position, size));
}

uint32_t TqFileStream::Read(void* buffer, uint32_t count)
{
    uint32_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(File_Handle, static_cast<uint8_t*>(buffer) + done, count - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += uint32_t(got);
    }
    return done;
}

uint32_t TqFileStream::Write(const void* buffer, uint32_t count)
{
    uint32_t done = 0;
    while (done < count) {
        const ssize_t put = ::write(File_Handle, static_cast<const uint8_t*>(buffer) + done, count - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            break;
        done += uint32_t(put);
    }
    return done;
}

bool OpenFileStream(const std::u16string& file_name, uint8_t mode, std::unique_ptr<TqFileStream>& stream)
{
    stream.reset();
    if (mode > 3 || file_name.empty())
        return false;
    if (mode == 1 && !File_Info(file_name).Found)
        mode = 2;
    int handle = Open_Handle(file_name, mode);
    if (handle < 0)
        return false;
    try {
        if (mode == 1 || mode == 2)
            ::futimens(handle, nullptr);
        stream.reset(new TqFileStream(handle, file_name));
        return true;
    } catch (...) {
        Close_Handle(handle, u"OpenFileStream");
        Write_Log_Ansi(Open_Error_Texts[mode] + Os_Path(file_name));
        return false;
    }
}
