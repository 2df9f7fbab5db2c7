// A library the tests preload into a probe: the first time the probe finds that $ORV_SWAP_PATH is a
// folder (lstat or fstatat), the folder is moved aside and a link to $ORV_SWAP_TARGET takes its place
// before the answer returns, as an attacker racing a check and its use would manage at best.

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

bool swapped = false;

void Swap_If_Named(const std::string& path, const struct stat* info)
{
    const char* wanted = getenv("ORV_SWAP_PATH");
    const char* target = getenv("ORV_SWAP_TARGET");
    if (swapped || !wanted || !target || !S_ISDIR(info->st_mode) || path != wanted)
        return;
    swapped = true;
    const std::string aside = path + ".aside";
    if (rename(wanted, aside.c_str()) == 0)
        [[maybe_unused]] int linked = symlink(target, wanted);
}

std::string Path_At(int dirfd, const char* name)
{
    if (name[0] == '/' || dirfd == AT_FDCWD)
        return name;
    char folder[PATH_MAX] = {};
    const std::string fd_link = "/proc/self/fd/" + std::to_string(dirfd);
    const ssize_t length = readlink(fd_link.c_str(), folder, sizeof folder - 1);
    return length > 0 ? std::string(folder, size_t(length)) + "/" + name : std::string(name);
}

}  // namespace

extern "C" int lstat(const char* path, struct stat* info)
{
    using Real = int (*)(const char*, struct stat*);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "lstat"));
    const int result = real(path, info);
    if (result == 0)
        Swap_If_Named(path, info);
    return result;
}

extern "C" int fstatat(int dirfd, const char* name, struct stat* info, int flags)
{
    using Real = int (*)(int, const char*, struct stat*, int);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "fstatat"));
    const int result = real(dirfd, name, info, flags);
    if (result == 0)
        Swap_If_Named(Path_At(dirfd, name), info);
    return result;
}
