#pragma once
// A real child process for tests: started with arguments and extra environment variables, its standard
// input and output on pipes. It is killed and reaped when the object goes away, so a failing test never
// leaves it running.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class Child_Process {
public:
    // The status of a child that Kill ended: 128 + SIGKILL on Linux, and the same code on Windows.
    static constexpr int Killed_Status = 137;

    Child_Process(const std::vector<std::string>& arguments,
                  const std::vector<std::pair<std::string, std::string>>& environment = {});
    ~Child_Process();
    Child_Process(const Child_Process&) = delete;
    Child_Process& operator=(const Child_Process&) = delete;

    // Its process id; -1 when it could not be started.
    int Pid() const { return pid_; }
    // The next line of its output (without the line break, and without a CR before it), or nothing when
    // none came in time.
    std::optional<std::string> Read_Line(std::chrono::milliseconds wait = std::chrono::seconds(10));
    // Closes its standard input, which tells a probe to end.
    void Close_Input();
    // Ends it at once, as a crash would.
    void Kill();
    // Its exit code (128 + signal when a signal ended it), or nothing when it did not end in time.
    std::optional<int> Wait(std::chrono::milliseconds wait = std::chrono::seconds(10));
    // True while it has not ended (reaping it when it has).
    bool Running();

private:
    // Up to size bytes of its output once some came, 0 at its end or when none came in time.
    size_t Read_Some(char* buffer, size_t size, std::chrono::milliseconds wait);

    int pid_ = -1;
    // Descriptors on Linux; on Windows HANDLEs, with the process's own handle in process_.
    intptr_t process_ = -1;
    intptr_t input_ = -1;
    intptr_t output_ = -1;
    std::string pending_;
    std::optional<int> status_;
};
