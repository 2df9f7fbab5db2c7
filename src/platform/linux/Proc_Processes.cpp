#include "platform/os/Os_Processes.h"

#include "platform/Paths.h"

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

namespace {

constexpr size_t Max_Processes = 1 << 16;

std::string Proc_Entry(pid_t pid, const char* name) { return "/proc/" + std::to_string(pid) + "/" + name; }

}  // namespace

std::vector<pid_t> Os_User_Processes()
{
    std::vector<pid_t> processes;
    DIR* proc = opendir("/proc");
    if (!proc)
        return processes;
    while (dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid > 0 && *end == '\0' && Os_Process_Of_User(pid_t(pid)))
            processes.push_back(pid_t(pid));
        if (processes.size() >= Max_Processes)
            break;
    }
    closedir(proc);
    return processes;
}

std::u16string Os_Process_Path(pid_t pid)
{
    char buffer[PATH_MAX];
    const ssize_t length = readlink(Proc_Entry(pid, "exe").c_str(), buffer, sizeof buffer - 1);
    return length > 0 ? From_Os_Path(std::string_view(buffer, size_t(length))) : std::u16string();
}

bool Os_Process_Of_User(pid_t pid)
{
    struct stat info {};
    return stat(Proc_Entry(pid, "").c_str(), &info) == 0 && info.st_uid == getuid();
}

int Os_Open_Process(pid_t pid)
{
    return pid > 0 ? int(syscall(SYS_pidfd_open, pid, 0)) : -1;
}

void Os_Close_Process(int process)
{
    if (process >= 0)
        close(process);
}

bool Os_Signal(int process, int signal)
{
    return process >= 0 && syscall(SYS_pidfd_send_signal, process, signal, nullptr, 0) == 0;
}

bool Os_Wait_For_End(int process, int milliseconds)
{
    // A pidfd becomes readable when its process has ended.
    pollfd wait{process, POLLIN, 0};
    int ready;
    while ((ready = poll(&wait, 1, milliseconds)) < 0 && errno == EINTR) {
    }
    return ready > 0;
}
