#pragma once
// A program run as a child process with pipes on its standard input, output and error: started,
// fed, read while it runs, signalled and waited for. The child is killed if it is still running
// when the object goes away.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

class Child_Program {
public:
    // Starts argv[0] (a path) with the arguments; the child inherits the environment.
    explicit Child_Program(const std::vector<std::string>& argv);
    ~Child_Program();
    Child_Program(const Child_Program&) = delete;
    Child_Program& operator=(const Child_Program&) = delete;

    bool Started() const { return pid_ > 0; }
    // Writes all of input to the child's standard input, then closes it. A child that writes much
    // before it reads its input must get no more than a pipe holds (64 KiB).
    bool Feed(const std::string& input);
    // Reads until the output (or the error output) holds text or the time is up; true when it does.
    bool Wait_For_Output(const std::string& text, std::chrono::milliseconds timeout);
    bool Wait_For_Error(const std::string& text, std::chrono::milliseconds timeout);
    void Signal(int signal);
    // Reads both outputs to their end and waits for the child (killing it after the timeout); the
    // exit status, or -1 when it did not exit normally.
    int Finish(std::chrono::milliseconds timeout);

    const std::string& Output() const { return out_; }
    const std::string& Error() const { return err_; }

private:
    // One poll of both outputs, appending what arrived; false when both are at their end.
    bool Read_Some(int wait_ms);
    bool Wait_For(const std::string& stream, const std::string& text, std::chrono::milliseconds timeout);

    pid_t pid_ = -1;
    int in_ = -1;
    int out_fd_ = -1;
    int err_fd_ = -1;
    std::string out_;
    std::string err_;
};

struct Program_Result {
    int Status = -1;
    std::string Output;
    std::string Error;
};

// Runs a program to its end with input on its standard input (20 seconds at most).
Program_Result Run_Program(const std::vector<std::string>& argv, const std::string& input = {});

// A program of this build: tools/<folder>/<name> below the build folder.
std::filesystem::path Built_Tool(const std::string& folder, const std::string& name);
