#include "platform/os/TqTermination_Signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>

namespace {

constexpr std::array<int, 3> Caught{SIGTERM, SIGINT, SIGHUP};
// What the object writes to stop its reader; no signal has this number.
constexpr unsigned char Stop_Byte = 0;

// The pipe from the handler to the reader. The handler touches nothing else, and only
// async-signal-safe calls.
int signal_pipe[2] = {-1, -1};
// The handlers that were in place before, and which of the signals this object took over.
std::array<struct sigaction, Caught.size()> previous{};
std::array<bool, Caught.size()> taken{};
std::atomic<bool> handlers_set{false};

void On_Signal(int number)
{
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(number);
    // A full pipe already holds a signal for the reader.
    [[maybe_unused]] const ssize_t written = write(signal_pipe[1], &byte, 1);
    errno = saved;
}

void Set_Handlers()
{
    struct sigaction action {};
    action.sa_handler = On_Signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < Caught.size(); ++i) {
        // A signal the process was started to ignore (nohup, a background job) stays ignored.
        taken[i] = sigaction(Caught[i], nullptr, &previous[i]) == 0 && previous[i].sa_handler != SIG_IGN &&
                   sigaction(Caught[i], &action, nullptr) == 0;
    }
    handlers_set = true;
}

void Restore_Handlers()
{
    if (!handlers_set.exchange(false))
        return;
    for (size_t i = 0; i < Caught.size(); ++i)
        if (taken[i])
            sigaction(Caught[i], &previous[i], nullptr);
}

}  // namespace

TqTermination_Signals::TqTermination_Signals(std::function<void(int signal)> on_signal)
    : on_signal_(std::move(on_signal))
{
    if (signal_pipe[0] >= 0 || pipe2(signal_pipe, O_CLOEXEC) != 0)
        return;
    // The handler must never block.
    fcntl(signal_pipe[1], F_SETFL, fcntl(signal_pipe[1], F_GETFL) | O_NONBLOCK);
    handle_ = Application().Allocate_Handle([](TqMessage&) {});
    reader_ = std::thread([this] { Read_Signals(); });
    Set_Handlers();
    watching_ = true;
}

TqTermination_Signals::~TqTermination_Signals()
{
    if (!watching_)
        return;
    Restore_Handlers();
    [[maybe_unused]] const ssize_t written = write(signal_pipe[1], &Stop_Byte, 1);
    reader_.join();
    Application().Release_Handle(handle_);
    close(signal_pipe[0]);
    close(signal_pipe[1]);
    signal_pipe[0] = signal_pipe[1] = -1;
}

void TqTermination_Signals::Read_Signals()
{
    unsigned char number = Stop_Byte;
    ssize_t got = 0;
    do
        got = read(signal_pipe[0], &number, 1);
    while (got < 0 && errno == EINTR);
    if (got != 1 || number == Stop_Byte)
        return;
    // From now on these signals do what they did before: a second one is not held up by a closing
    // sequence that hangs.
    Restore_Handlers();
    Application().Post_Call(handle_, [this, number] { on_signal_(int(number)); });
}
