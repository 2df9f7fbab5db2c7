/*
 * Runs a program as a child whose standard input and output are pipes held by the parent. A test
 * can write to it, read from it with a time limit, and collect its exit status. The destructor
 * closes both pipe ends. If no status was collected, it also kills the child and waits for it.
 */
#include "support/Child_Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

Child_Process::Child_Process(const std::vector<std::string>& arguments,
                             const std::vector<std::pair<std::string, std::string>>& environment)
{
    int to_child[2], from_child[2];
    // O_CLOEXEC keeps the pipe ends out of the new program. The exception is the two copies dup2
    // places on descriptors 0 and 1, because dup2 clears the flag on the copy.
    if (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0)
        return;
    pid_ = fork();
    if (pid_ == 0) {
        dup2(to_child[0], STDIN_FILENO);
        dup2(from_child[1], STDOUT_FILENO);
        for (const auto& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(to_child[0]);
    close(from_child[1]);
    input_ = to_child[1];
    output_ = from_child[0];
}

Child_Process::~Child_Process()
{
    Close_Input();
    if (output_ >= 0)
        close(int(output_));
    // Once a status is stored the child is reaped, so its pid must not be signalled again.
    if (pid_ > 0 && !status_) {
        Kill();
        Wait();
    }
}

size_t Child_Process::Read_Some(char* buffer, size_t size, std::chrono::milliseconds wait)
{
    pollfd ready{int(output_), POLLIN, 0};
    if (output_ < 0 || poll(&ready, 1, int(wait.count())) <= 0)
        return 0;
    const ssize_t got = read(int(output_), buffer, size);
    return got > 0 ? size_t(got) : 0;
}

void Child_Process::Close_Input()
{
    if (input_ >= 0)
        close(int(input_));
    input_ = -1;
}

void Child_Process::Kill()
{
    if (pid_ > 0 && !status_)
        kill(pid_, SIGKILL);
}

std::optional<int> Child_Process::Wait(std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!status_ && pid_ > 0) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // A death by signal becomes 128 plus the signal number: SIGKILL (9) gives 137. One int
            // thus covers both endings.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status_;
}
