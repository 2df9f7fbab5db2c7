/*
 * Starts Xvfb as a child that writes its chosen display number to a pipe, then points DISPLAY at
 * it. The destructor restores or unsets DISPLAY, then terminates and reaps the server. Spawn forks
 * and execs with only the standard streams and one kept descriptor open. Run uses Spawn to start
 * other programs and waits for their exit status.
 */
#include "support/Xvfb_Display.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace {

constexpr int Start_Patience_Ms = 15000;

pid_t Spawn(const std::vector<std::string>& argv, int keep_fd)
{
    const pid_t pid = fork();
    // The parent gets the child's pid, or -1 when fork fails; only the child goes on past this
    // point.
    if (pid != 0)
        return pid;
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // The child keeps only the standard streams and the one descriptor it was given.
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != keep_fd)
            close(fd);
    execvp(args[0], args.data());
    // Reached only when execvp fails. 127 is the status a shell gives for a command that cannot be
    // run.
    _exit(127);
}

// The first line written to fd, waiting at most the patience.
std::string Read_Line(int fd)
{
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Start_Patience_Ms);
    // Polls in 100 ms slices so the deadline is checked even when nothing arrives. An end of file,
    // a read error or the deadline yields an empty line.
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        char c;
        if (read(fd, &c, 1) != 1)
            break;
        if (c == '\n')
            return line;
        line += c;
    }
    return {};
}

}  // namespace

Xvfb_Display::Xvfb_Display(int width, int height)
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    Pid_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp"}, fds[1]);
    // Closing the parent's write end lets the read end see end of file if Xvfb exits without
    // writing.
    close(fds[1]);
    const std::string number = Pid_ > 0 ? Read_Line(fds[0]) : std::string();
    close(fds[0]);
    if (number.empty())
        return;
    Name_ = ":" + number;
    if (const char* old = std::getenv("DISPLAY")) {
        Had_Display_ = true;
        Saved_Display_ = old;
    }
    setenv("DISPLAY", Name_.c_str(), 1);
}

Xvfb_Display::~Xvfb_Display()
{
    if (Had_Display_)
        setenv("DISPLAY", Saved_Display_.c_str(), 1);
    else
        unsetenv("DISPLAY");
    if (Pid_ <= 0)
        return;
    kill(Pid_, SIGTERM);
    int status = 0;
    waitpid(Pid_, &status, 0);
}

int Xvfb_Display::Run(const std::vector<std::string>& argv) const
{
    const pid_t pid = Spawn(argv, -1);
    if (pid < 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
