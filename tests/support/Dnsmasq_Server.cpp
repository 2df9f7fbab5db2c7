#include "support/Dnsmasq_Server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace {

constexpr int Start_Attempts = 5;
constexpr auto Start_Limit = std::chrono::seconds(5);
constexpr auto Probe_Interval = std::chrono::milliseconds(10);

sockaddr_in Loopback(uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    inet_pton(AF_INET, Dnsmasq_Server::Address, &address.sin_addr);
    return address;
}

// Binds a socket of the given type to the loopback port (0: any); returns the port bound or 0.
uint16_t Bind_Port(int type, uint16_t port)
{
    int fd = socket(AF_INET, type, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address = Loopback(port);
    socklen_t length = sizeof address;
    bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    close(fd);
    return bound ? ntohs(address.sin_port) : 0;
}

// A port that is free for both UDP and TCP on the loopback address just now.
uint16_t Free_Port()
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        uint16_t port = Bind_Port(SOCK_DGRAM, 0);
        if (port && Bind_Port(SOCK_STREAM, port) == port)
            return port;
    }
    return 0;
}

}  // namespace

bool Dnsmasq_Server::Installed()
{
    return access(Program, X_OK) == 0;
}

Dnsmasq_Server::Dnsmasq_Server(const std::vector<std::string>& record_options)
{
    // A port taken by someone else between choosing and binding makes dnsmasq exit: try another.
    for (int attempt = 0; attempt < Start_Attempts && !Start(record_options); ++attempt) {
    }
}

Dnsmasq_Server::~Dnsmasq_Server()
{
    Stop();
}

bool Dnsmasq_Server::Start(const std::vector<std::string>& record_options)
{
    port_ = Free_Port();
    if (port_ == 0)
        return false;
    std::vector<std::string> args = {Program,
                                     "--keep-in-foreground",
                                     "--port=" + std::to_string(port_),
                                     std::string("--listen-address=") + Address,
                                     "--bind-interfaces",
                                     "--no-resolv",
                                     "--no-hosts",
                                     "--no-poll",
                                     "--conf-file=/dev/null",
                                     "--pid-file=",
                                     "--log-facility=-"};
    if (geteuid() == 0)
        args.push_back("--user=root");
    args.insert(args.end(), record_options.begin(), record_options.end());
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    std::string output = (folder_.Path() / "dnsmasq.out").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, Program, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    pid_ = pid;
    if (Wait_Until_Listening())
        return true;
    Stop();
    return false;
}

// dnsmasq announces "started" only once its UDP and TCP sockets are bound, and exits when it cannot
// bind them: whichever comes first decides.
bool Dnsmasq_Server::Wait_Until_Listening()
{
    auto deadline = std::chrono::steady_clock::now() + Start_Limit;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        if (Output().find("started, version") != std::string::npos)
            return true;
        std::this_thread::sleep_for(Probe_Interval);
    }
    return false;
}

void Dnsmasq_Server::Stop()
{
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

std::string Dnsmasq_Server::Output() const
{
    std::ifstream in(folder_.Path() / "dnsmasq.out");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
