#include "support/Xvfb_Server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include <chrono>
#include <string>
#include <thread>

bool Xvfb_Server::Installed() { return access(Program, X_OK) == 0; }

Xvfb_Server::Xvfb_Server()
{
    int ready[2];
    if (!Installed() || pipe2(ready, O_CLOEXEC) != 0)
        return;
    pid_ = fork();
    if (pid_ == 0) {
        dup2(ready[1], 3);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execl(Program, Program, "-displayfd", "3", "-nolisten", "tcp", "-noreset", "-screen", "0", "800x600x24", nullptr);
        _exit(127);
    }
    close(ready[1]);
    // Xvfb writes the display number and a line break once it accepts clients.
    std::string number;
    pollfd wait{ready[0], POLLIN, 0};
    char c = 0;
    while (pid_ > 0 && poll(&wait, 1, 20000) > 0 && read(ready[0], &c, 1) == 1 && c != '\n')
        number.push_back(c);
    close(ready[0]);
    // The number can come before the server takes clients: wait (bounded) until a client gets in.
    for (int attempt = 0; c == '\n' && !number.empty() && attempt < 1000; ++attempt) {
        if (::Display* client = XOpenDisplay((":" + number).c_str())) {
            XCloseDisplay(client);
            display_ = ":" + number;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

Xvfb_Server::~Xvfb_Server()
{
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}
