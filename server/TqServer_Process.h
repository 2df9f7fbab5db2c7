#pragma once
// The orv-server program as a child process, for tests, benchmarks and tools that need a real
// server: "serve DIR --listen 127.0.0.1 --port 0 --quiet" (and any further arguments), with the
// port the system chose read from the program's first output line, waited for up to start_wait
// (longer for a program run under a profiler). The process is killed when the object goes away.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class TqServer_Process {
public:
    explicit TqServer_Process(const std::filesystem::path& data_folder, const std::vector<std::string>& arguments = {},
                              std::chrono::milliseconds start_wait = std::chrono::seconds(10));
    ~TqServer_Process();
    TqServer_Process(const TqServer_Process&) = delete;
    TqServer_Process& operator=(const TqServer_Process&) = delete;

    bool Running() const { return pid_ > 0 && port_ != 0; }
    uint16_t Port() const { return port_; }
    // Sends a signal and waits for the process; gives its exit status as waitpid reports it.
    int Stop(int signal);
    pid_t Pid() const { return pid_; }

    // The orv-server program: $ORV_BINARY_DIR/server/orv-server, or server/orv-server of the build
    // folder that holds this program (tests/..., bench/...).
    static std::filesystem::path Program();

private:
    pid_t pid_ = -1;
    int output_ = -1;
    uint16_t port_ = 0;
};
