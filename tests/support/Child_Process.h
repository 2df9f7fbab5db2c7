#pragma once
// A real child process for tests: started with arguments and extra environment variables, its standard
// input and output on pipes. It is killed and reaped when the object goes away, so a failing test never
// leaves it running.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class Child_Process {
public:
    Child_Process(const std::vector<std::string>& arguments,
                  const std::vector<std::pair<std::string, std::string>>& environment = {});
    ~Child_Process();
    Child_Process(const Child_Process&) = delete;
    Child_Process& operator=(const Child_Process&) = delete;

    pid_t Pid() const { return pid_; }
    // The next line of its output (without the line break), or nothing when none came in time.
    std::optional<std::string> Read_Line(std::chrono::milliseconds wait = std::chrono::seconds(10));
    // Closes its standard input, which tells a probe to end.
    void Close_Input();
    // Its exit code (128 + signal when a signal ended it), or nothing when it did not end in time.
    std::optional<int> Wait(std::chrono::milliseconds wait = std::chrono::seconds(10));
    // True while it has not ended (reaping it when it has).
    bool Running();

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string pending_;
    std::optional<int> status_;
};
