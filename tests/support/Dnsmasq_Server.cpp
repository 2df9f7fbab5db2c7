#include "support/Dnsmasq_Server.h"

#include "support/Test_Sockets.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

constexpr int Start_Attempts = 5;
constexpr auto Start_Limit = std::chrono::seconds(5);
constexpr auto Probe_Interval = std::chrono::milliseconds(10);

// Binds a socket of the given kind to the loopback port (0: any); returns the port bound or 0.
uint16_t Bind_Port(bool udp, uint16_t port)
{
    const Test_Socket socket = Test_Bind(udp, Dnsmasq_Server::Address, port, false);
    if (socket == No_Test_Socket)
        return 0;
    Test_Close(socket);
    return port;
}

// A port that is free for both UDP and TCP on the loopback address just now.
uint16_t Free_Port()
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        uint16_t port = Bind_Port(true, 0);
        if (port && Bind_Port(false, port) == port)
            return port;
    }
    return 0;
}

}  // namespace

bool Dnsmasq_Server::Installed()
{
    return Dnsmasq_Process::Installed();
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
    std::vector<std::string> options = {"--keep-in-foreground",
                                        "--port=" + std::to_string(port_),
                                        std::string("--listen-address=") + Address,
                                        "--bind-interfaces",
                                        "--no-resolv",
                                        "--no-hosts",
                                        "--no-poll",
                                        "--conf-file=/dev/null",
                                        "--pid-file=",
                                        "--log-facility=-"};
    options.insert(options.end(), record_options.begin(), record_options.end());
    if (!process_.Start(options, folder_.Path() / "dnsmasq.out"))
        return false;
    running_ = Wait_Until_Listening();
    if (!running_)
        process_.Stop();
    return running_;
}

// dnsmasq announces "started" only once its UDP and TCP sockets are bound, and exits when it cannot
// bind them: whichever comes first decides.
bool Dnsmasq_Server::Wait_Until_Listening()
{
    auto deadline = std::chrono::steady_clock::now() + Start_Limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!process_.Running())
            return false;
        if (Output().find("started, version") != std::string::npos)
            return true;
        std::this_thread::sleep_for(Probe_Interval);
    }
    return false;
}

void Dnsmasq_Server::Stop()
{
    process_.Stop();
    running_ = false;
}

std::string Dnsmasq_Server::Output() const
{
    std::ifstream in(folder_.Path() / "dnsmasq.out");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
