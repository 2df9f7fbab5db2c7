/*
 * Starts the orv-server program as a child process over a data folder, with its standard output on
 * a pipe. The port is taken from the program's first output line, and the child is signalled and
 * reaped by Stop or the destructor.
 */
#include "server/Server_Process.h"

#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Reads the first line within a few seconds.
std::string First_Line(int fd)
{
    std::string line;
    // Up to 100 polls of 100 ms, about ten seconds in all; the loop ends at the first newline, at
    // end of file, or on a read error.
    for (int waited = 0; waited < 100 && line.find('\n') == std::string::npos; ++waited) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        char buffer[256];
        const ssize_t got = read(fd, buffer, sizeof(buffer));
        if (got <= 0)
            break;
        line.append(buffer, size_t(got));
    }
    return line;
}

}  // namespace

std::filesystem::path Server_Process::Program()
{
    if (const char* binary = std::getenv("ORV_BINARY_DIR"))
        return std::filesystem::path(binary) / "server" / "orv-server";
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "server" / "orv-server";
}

Server_Process::Server_Process(const std::filesystem::path& data_folder)
{
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0)
        return;
    const std::string program = Program().string();
    const std::string folder = data_folder.string();
    pid_ = fork();
    if (pid_ == 0) {
        // The child's standard output goes into the pipe so the parent can read the listening
        // line.
        dup2(pipe_fds[1], STDOUT_FILENO);
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        execl(program.c_str(), program.c_str(), "serve", folder.c_str(), "--listen", "127.0.0.1", "--port", "0",
              "--quiet", nullptr);
        // Reached only when execl fails; status 127 marks that failure to the parent's waitpid.
        _exit(127);
    }
    close(pipe_fds[1]);
    output_ = pipe_fds[0];
    const std::string line = First_Line(output_);
    const size_t colon = line.rfind(':');
    if (line.rfind("listening on ", 0) == 0 && colon != std::string::npos)
        port_ = uint16_t(std::atoi(line.c_str() + colon + 1));
}

int Server_Process::Stop(int signal)
{
    if (pid_ <= 0)
        return -1;
    kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    // Cleared so the destructor's Stop returns -1 instead of signalling and waiting for a process
    // already reaped.
    pid_ = -1;
    return status;
}

Server_Process::~Server_Process()
{
    Stop(SIGKILL);
    if (output_ >= 0)
        close(output_);
}
