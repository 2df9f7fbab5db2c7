// dnsmasq spawned as a child process, ended with SIGTERM.

#include "support/Dnsmasq_Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// The pid of the started child; -1 when none is started or it has been reaped.
struct Dnsmasq_Process::Child {
    pid_t Pid = -1;
};

Dnsmasq_Process::Dnsmasq_Process() : child_(std::make_unique<Child>())
{
}

Dnsmasq_Process::~Dnsmasq_Process()
{
    Stop();
}

bool Dnsmasq_Process::Installed()
{
    return access(Program, X_OK) == 0;
}

bool Dnsmasq_Process::Start(const std::vector<std::string>& options, const std::filesystem::path& output)
{
    std::vector<std::string> args = {Program};
    // When the tests run as root, --user=root is added ahead of the caller's options.
    if (geteuid() == 0)
        args.push_back("--user=root");
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    const std::string output_path = output.string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Standard input is /dev/null. Standard output is appended to the output file, which is
    // created with mode 0644 if absent. Descriptor 2 is then duplicated from 1, so errors land in
    // the same file.
    posix_spawn_file_actions_addopen(&actions, 1, output_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, Program, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    child_->Pid = pid;
    return true;
}

bool Dnsmasq_Process::Running()
{
    int status = 0;
    // An exited child is reaped here without blocking. Its pid is cleared so that Stop will not
    // signal it.
    if (child_->Pid > 0 && waitpid(child_->Pid, &status, WNOHANG) == child_->Pid)
        child_->Pid = -1;
    return child_->Pid > 0;
}

void Dnsmasq_Process::Stop()
{
    if (child_->Pid <= 0)
        return;
    kill(child_->Pid, SIGTERM);
    int status = 0;
    // Blocks until dnsmasq has exited, so the child is reaped before the pid is cleared.
    waitpid(child_->Pid, &status, 0);
    child_->Pid = -1;
}
