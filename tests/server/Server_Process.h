#pragma once
// The real orv-server program, started by a test over a data folder on 127.0.0.1 with a port the
// system chooses ("serve --port 0"), which it reads from the program's first output line. The
// process is killed when the object goes away.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>

class Server_Process {
public:
    explicit Server_Process(const std::filesystem::path& data_folder);
    ~Server_Process();
    Server_Process(const Server_Process&) = delete;
    Server_Process& operator=(const Server_Process&) = delete;

    bool Running() const { return pid_ > 0 && port_ != 0; }
    uint16_t Port() const { return port_; }
    // Sends a signal and waits for the process; gives its exit status as waitpid reports it.
    int Stop(int signal);

    // The orv-server program next to this test program's build folder.
    static std::filesystem::path Program();

private:
    pid_t pid_ = -1;
    int output_ = -1;
    uint16_t port_ = 0;
};
