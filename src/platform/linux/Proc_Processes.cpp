/*
 * Lists, inspects and ends processes through /proc and pidfds. Os_Search_Candidates takes the
 * owners of top windows and falls back to scanning /proc for this user's processes when no window
 * list is available. Os_Open_Process returns a pidfd that Os_Ask_To_End, Os_Force_End and
 * Os_Wait_For_End take and that Os_Close_Process releases.
 */
#include "platform/os/Os_Processes.h"

#include "platform/Paths.h"

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

namespace {

// Caps the /proc scan so a very large process table cannot grow the list without bound.
constexpr size_t Max_Processes = 1 << 16;

// With an empty name the path ends in a slash, naming the process's own /proc folder, as
// Os_Process_Of_User uses.
std::string Proc_Entry(TqProcess_Id pid, const char* name) { return "/proc/" + std::to_string(pid) + "/" + name; }

}  // namespace

std::vector<TqProcess_Id> Os_Search_Candidates()
{
    const auto windows = Os_Top_Windows();
    if (!windows)
        return Os_User_Processes();
    std::vector<TqProcess_Id> candidates;
    // Pids of 0 or less are dropped and each pid is kept once, in order of first appearance.
    for (const TqTop_Window& window : *windows)
        if (window.Pid > 0 && std::find(candidates.begin(), candidates.end(), window.Pid) == candidates.end())
            candidates.push_back(window.Pid);
    return candidates;
}

std::vector<TqProcess_Id> Os_User_Processes()
{
    std::vector<TqProcess_Id> processes;
    DIR* proc = opendir("/proc");
    if (!proc)
        return processes;
    while (dirent* entry = readdir(proc)) {
        char* end = nullptr;
        // Only entries whose whole name is a positive decimal number are taken; the check on end
        // rejects a name such as 12a.
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid > 0 && *end == '\0' && Os_Process_Of_User(pid))
            processes.push_back(pid);
        if (processes.size() >= Max_Processes)
            break;
    }
    closedir(proc);
    return processes;
}

TqProcess_Id Os_Own_Process_Id() { return getpid(); }

std::u16string Os_Process_Path(TqProcess_Id pid)
{
    char buffer[PATH_MAX];
    const ssize_t length = readlink(Proc_Entry(pid, "exe").c_str(), buffer, sizeof buffer - 1);
    return length > 0 ? From_Os_Path(std::string_view(buffer, size_t(length))) : std::u16string();
}

bool Os_Process_Of_User(TqProcess_Id pid)
{
    struct stat info {};
    // The owner of the /proc entry is compared with this process's real user id.
    return stat(Proc_Entry(pid, "").c_str(), &info) == 0 && info.st_uid == getuid();
}

bool Os_Is_Full_Path(std::u16string_view text) { return !text.empty() && text[0] == u'/'; }

TqProcess_Handle Os_Open_Process(TqProcess_Id pid)
{
    // Pids outside 1 to INT_MAX are refused before the narrowing to pid_t.
    const long pidfd = pid > 0 && pid <= INT_MAX ? syscall(SYS_pidfd_open, pid_t(pid), 0) : -1;
    return pidfd >= 0 ? TqProcess_Handle(pidfd) : No_Process;
}

void Os_Close_Process(TqProcess_Handle process)
{
    if (process != No_Process)
        close(int(process));
}

namespace {

bool Send_Signal(TqProcess_Handle process, int signal)
{
    return process != No_Process && syscall(SYS_pidfd_send_signal, int(process), signal, nullptr, 0) == 0;
}

}  // namespace

bool Os_Ask_To_End(TqProcess_Handle process) { return Send_Signal(process, SIGTERM); }

void Os_Force_End(TqProcess_Handle process) { Send_Signal(process, SIGKILL); }

bool Os_Wait_For_End(TqProcess_Handle process, int milliseconds)
{
    // A pidfd becomes readable when its process has ended.
    pollfd wait{int(process), POLLIN, 0};
    int ready;
    // Restarts when a signal interrupts; a negative milliseconds waits without limit and zero only
    // checks.
    while ((ready = poll(&wait, 1, milliseconds)) < 0 && errno == EINTR) {
    }
    // A timeout (0) and an error (negative) both count as not ended.
    return ready > 0;
}
