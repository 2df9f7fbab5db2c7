#include "platform/os/Os_Processes.h"

#include "platform/Paths.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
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

bool Os_Process_Alive(pid_t pid)
{
    // The state follows the command name in parentheses, which may itself hold spaces and ")".
    std::ifstream in(Proc_Entry(pid, "stat"));
    std::string stat;
    if (!std::getline(in, stat))
        return false;
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z' && stat[close + 2] != 'X';
}

bool Os_Process_Of_User(pid_t pid)
{
    struct stat info {};
    return stat(Proc_Entry(pid, "").c_str(), &info) == 0 && info.st_uid == getuid();
}

bool Os_Signal(pid_t pid, int signal) { return pid > 0 && kill(pid, signal) == 0; }
