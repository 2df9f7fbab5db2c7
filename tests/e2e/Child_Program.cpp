/*
 * Runs a program as a child process with pipes on its standard input, output and error. The
 * constructor forks and executes it. Feed writes all input and closes the pipe. Read_Some polls
 * both output pipes and appends what arrives to out_ and err_; Wait_For repeats it until a text
 * appears or time runs out. Finish closes the input, drains both outputs until they end or the
 * deadline passes (then it kills), and reaps the child. The destructor kills and reaps a child
 * that Finish has not reaped.
 */
#include "e2e/Child_Program.h"

#include <cstdlib>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The bound Run_Program gives Finish.
constexpr auto Run_Timeout = std::chrono::seconds(20);

void Close(int& fd)
{
    if (fd >= 0)
        close(fd);
    // Marking the descriptor -1 lets Finish, Feed and the destructor all call Close without
    // closing it twice.
    fd = -1;
}

}  // namespace

Child_Program::Child_Program(const std::vector<std::string>& argv)
{
    // Close-on-exec: other children (a server the test starts) must not hold these pipes open.
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        return;
    // execv takes non-const char pointers and a null-terminated array, so argv is copied into
    // modifiable strings.
    std::vector<std::string> words = argv;
    std::vector<char*> args;
    for (std::string& word : words)
        args.push_back(word.data());
    args.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        // Descriptors made by dup2 lose close-on-exec, so the standard descriptors survive execv
        // while the pipe originals close.
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        execv(args[0], args.data());
        // _exit when execv fails, skipping the parent's exit handlers; Finish then reports 127.
        _exit(127);
    }
    // The parent closes the child's ends, so its reads see end of file once the child exits.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    in_ = in[1];
    out_fd_ = out[0];
    err_fd_ = err[0];
}

Child_Program::~Child_Program()
{
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    Close(in_);
    Close(out_fd_);
    Close(err_fd_);
}

bool Child_Program::Feed(const std::string& input)
{
    size_t sent = 0;
    while (in_ >= 0 && sent < input.size()) {
        const ssize_t put = write(in_, input.data() + sent, input.size() - sent);
        // Writes may be partial; an interrupted write is retried, and any other failure or
        // zero-byte write stops.
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            break;
        sent += size_t(put);
    }
    // The input is closed in every case so the child sees its end; the result is false when not
    // everything was sent.
    Close(in_);
    return sent == input.size();
}

bool Child_Program::Read_Some(int wait_ms)
{
    pollfd fds[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
    if (out_fd_ < 0 && err_fd_ < 0)
        return false;
    // A timeout counts as "not ended yet".
    if (poll(fds, 2, wait_ms) <= 0)
        return true;
    int* fd_of[2] = {&out_fd_, &err_fd_};
    std::string* text_of[2] = {&out_, &err_};
    for (int i = 0; i < 2; ++i) {
        // POLLHUP and POLLERR also lead to a read, whose end of file or error closes that
        // descriptor; poll ignores descriptors of -1 from then on.
        if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        char buffer[4096];
        const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
        if (got > 0)
            text_of[i]->append(buffer, size_t(got));
        else if (got == 0 || errno != EINTR)
            Close(*fd_of[i]);
    }
    return true;
}

bool Child_Program::Wait_For(const std::string& stream, const std::string& text, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // stream is out_ or err_ itself, so it grows with each Read_Some.
    while (stream.find(text) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Each poll waits at most 50 ms. Time running out or both outputs ending stops the loop,
        // with one last check of the text.
        if (left.count() <= 0 || !Read_Some(int(std::min<int64_t>(left.count(), 50))))
            return stream.find(text) != std::string::npos;
    }
    return true;
}

bool Child_Program::Wait_For_Output(const std::string& text, std::chrono::milliseconds timeout)
{
    return Wait_For(out_, text, timeout);
}

bool Child_Program::Wait_For_Error(const std::string& text, std::chrono::milliseconds timeout)
{
    return Wait_For(err_, text, timeout);
}

void Child_Program::Signal(int signal)
{
    if (pid_ > 0)
        kill(pid_, signal);
}

int Child_Program::Finish(std::chrono::milliseconds timeout)
{
    Close(in_);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Read_Some turns false only when both outputs have ended. At the deadline the child is killed
    // and draining stops, so output after that may be lost.
    while (Read_Some(50))
        if (std::chrono::steady_clock::now() >= deadline) {
            Signal(SIGKILL);
            break;
        }
    if (pid_ <= 0)
        return -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    // A child ended by a signal, such as the kill above, gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Program_Result Run_Program(const std::vector<std::string>& argv, const std::string& input)
{
    Child_Program child(argv);
    Program_Result result;
    if (!child.Started())
        return result;
    child.Feed(input);
    result.Status = child.Finish(Run_Timeout);
    result.Output = child.Output();
    result.Error = child.Error();
    return result;
}

std::filesystem::path Built_Tool(const std::string& folder, const std::string& name)
{
    // ORV_BINARY_DIR overrides the build folder. Otherwise it is two folders above the running
    // test program, so <build>/tests/<program> gives <build>/tools/<folder>/<name>.
    if (const char* binary = std::getenv("ORV_BINARY_DIR"))
        return std::filesystem::path(binary) / "tools" / folder / name;
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "tools" / folder / name;
}
