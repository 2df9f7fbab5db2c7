/*
 * Starts the server program as a child process whose standard output feeds a pipe, then reads the
 * listening port from the first line the program prints. The constructor builds the argument list,
 * forks and execs, and in the parent keeps the pipe's read end and parses "listening on ...:PORT"
 * from it. Stop signals and reaps the child, and the destructor kills it and closes the pipe.
 * Running is true only when both a process and a port were obtained.
 */
#include "server/TqServer_Process.h"

#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Reads the first line, waiting for it in steps of 100 ms.
std::string First_Line(int fd, std::chrono::milliseconds wait)
{
    std::string line;
    // The loop ends once a newline has arrived or after wait/100 polls; 10 s gives up to 100 polls
    // of 100 ms. A read of 0 (the child closed its output) or an error ends the loop at once.
    for (auto waited = wait.count(); waited > 0 && line.find('\n') == std::string::npos; waited -= 100) {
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

std::filesystem::path TqServer_Process::Program()
{
    // The environment variable wins; otherwise the running binary is taken to sit two levels below
    // the build folder, so build/tests/x leads to build/server/orv-server.
    if (const char* binary = std::getenv("ORV_BINARY_DIR"))
        return std::filesystem::path(binary) / "server" / "orv-server";
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "server" / "orv-server";
}

TqServer_Process::TqServer_Process(const std::filesystem::path& data_folder, const std::vector<std::string>& arguments,
                                   std::chrono::milliseconds start_wait)
{
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0)
        return;
    std::vector<std::string> words{Program().string(), "serve", data_folder.string(), "--listen", "127.0.0.1",
                                   "--port", "0", "--quiet"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // argv points into the strings of words, so words must outlive the execv call.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        // Only the duplicate on standard output stays open in the child; exit code 127 marks a
        // failed exec.
        dup2(pipe_fds[1], STDOUT_FILENO);
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent closes its write end so that a read sees end of file once the child's output
    // closes.
    close(pipe_fds[1]);
    output_ = pipe_fds[0];
    const std::string line = First_Line(output_, start_wait);
    const size_t colon = line.rfind(':');
    if (line.rfind("listening on ", 0) == 0 && colon != std::string::npos)
        port_ = uint16_t(std::atoi(line.c_str() + colon + 1));
}

int TqServer_Process::Stop(int signal)
{
    // With no child, or after an earlier Stop, no signal is sent and the result is -1.
    if (pid_ <= 0)
        return -1;
    kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
}

TqServer_Process::~TqServer_Process()
{
    // SIGKILL cannot be caught, so the wait in Stop returns once the child is gone.
    Stop(SIGKILL);
    if (output_ >= 0)
        close(output_);
}
