/*
 * Gives this process a single-instance lock: a lock file named after the instance is opened in a
 * per-user runtime folder and locked with a non-blocking exclusive flock. The descriptor goes into
 * held_lock and is never closed, so a later call in the same process returns Taken at once.
 */
#include "platform/os/Instance_Lock.h"

#include "platform/Paths.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

// The descriptor that holds the lock; never closed, so the lock lasts as long as the process.
int held_lock = -1;

bool Private_Folder(const std::string& folder)
{
    // EEXIST is accepted because the folder is checked below, not assumed to be the one just made.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    // lstat makes a link in the folder's place fail S_ISDIR; the folder must belong to this user
    // with no group or other permission bits.
    return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           (info.st_mode & 077) == 0;
}

}  // namespace

std::u16string Runtime_Folder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat info {};
    if (runtime && runtime[0] == '/' && stat(runtime, &info) == 0 && S_ISDIR(info.st_mode))
        return Add_Backslash(From_Os_Path(runtime));
    const char* temporary = std::getenv("TMPDIR");
    // Without a usable XDG_RUNTIME_DIR, the folder is made per user id under TMPDIR or /tmp.
    std::string folder = std::string(temporary && temporary[0] == '/' ? temporary : "/tmp") + "/orv-runtime-" +
                         std::to_string(getuid());
    return Private_Folder(folder) ? From_Os_Path(folder + "/") : std::u16string();
}

TqInstance_Lock Take_Instance_Lock(std::u16string_view instance_name)
{
    if (held_lock >= 0)
        return TqInstance_Lock::Taken;
    const std::u16string folder = Runtime_Folder();
    if (folder.empty() || instance_name.empty())
        return TqInstance_Lock::Unavailable;
    const std::string path = Os_Path(folder + std::u16string(instance_name) + u".lock");
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return TqInstance_Lock::Unavailable;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        held_lock = fd;
        return TqInstance_Lock::Taken;
    }
    // EWOULDBLOCK means another holder has the lock; any other failure is reported as Unavailable.
    const bool busy = errno == EWOULDBLOCK;
    close(fd);
    return busy ? TqInstance_Lock::Held_Elsewhere : TqInstance_Lock::Unavailable;
}
