#include "platform/os/Os_Spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace {

// The argument vector exec takes; it points into arguments.
std::vector<char*> Argv_Of(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// In a child between fork and exec: what this process ignores or blocks (SIGPIPE for its sockets, a
// signal a thread waits for) must not reach the program, since ignored signals and the mask survive
// exec. Only async-signal-safe calls, no allocation.
void Reset_Signals()
{
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal)
        if (signal != SIGKILL && signal != SIGSTOP)
            sigaction(signal, &default_action, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

// In the grandchild: reports the failure through the pipe and ends.
[[noreturn]] void Fail(int report)
{
    const int code = errno;
    [[maybe_unused]] ssize_t written = write(report, &code, sizeof code);
    _exit(127);
}

[[noreturn]] void Run_Grandchild(char* const* argv, const char* folder, int report)
{
    Reset_Signals();
    if (folder[0] && chdir(folder) != 0)
        Fail(report);
    execvp(argv[0], argv);
    Fail(report);
}

}  // namespace

bool Os_Start_Detached(const std::vector<std::string>& arguments, const std::string& working_folder)
{
    if (arguments.empty() || arguments[0].empty())
        return false;
    // Everything the children need is made before fork: a fork of a threaded process may only make
    // async-signal-safe calls, and an allocation could wait for a lock another thread held.
    const std::vector<char*> argv = Argv_Of(arguments);
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return false;
    // Two forks: the middle process starts a new session, starts the program and ends at once, so the
    // program belongs to the system's reaper, never to us.
    const pid_t middle = fork();
    if (middle == 0) {
        close(report[0]);
        setsid();
        const pid_t program = fork();
        if (program == 0)
            Run_Grandchild(argv.data(), working_folder.c_str(), report[1]);
        if (program < 0)
            Fail(report[1]);
        _exit(0);
    }
    close(report[1]);
    bool started = false;
    if (middle > 0) {
        while (waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
        }
        // The pipe closes unread when exec succeeds; an error code arrives when it did not.
        int code = 0;
        ssize_t got;
        while ((got = read(report[0], &code, sizeof code)) < 0 && errno == EINTR) {
        }
        started = got == 0;
    }
    close(report[0]);
    return started;
}

bool Os_Is_Executable(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool Os_Is_Writable_Folder(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && access(path.c_str(), W_OK | X_OK) == 0;
}

std::string Os_Find_Program(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && Os_Is_Executable(folder + "/" + name))
            return folder + "/" + name;
    return {};
}

bool Os_Run_Capture(const std::vector<std::string>& arguments, std::string& output, int& exit_code)
{
    constexpr size_t Max_Output = 1 << 20;
    int pipe_ends[2];
    if (arguments.empty() || pipe2(pipe_ends, O_CLOEXEC) != 0)
        return false;
    const std::vector<char*> argv = Argv_Of(arguments);
    const pid_t child = fork();
    if (child == 0) {
        Reset_Signals();
        dup2(pipe_ends[1], STDOUT_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(pipe_ends[1]);
    output.clear();
    char buffer[4096];
    ssize_t got;
    while (child > 0 && ((got = read(pipe_ends[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)))
        if (got > 0 && output.size() < Max_Output)
            output.append(buffer, size_t(got));
    close(pipe_ends[0]);
    if (child < 0)
        return false;
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return exit_code != 127;
}
