#pragma once
// A program of the Linux host started from a Windows test under Wine, which runs a Unix program
// when it is asked to create a process from one. Wine hands back no process handle for it, so
// the program runs under /bin/sh with a socket from the test as its standard input: the shell ends
// the program when the socket closes (Stop, or the test program ending in any way), and writes
// Ended_Mark and the exit status to the output when the program has ended, by itself or so.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class Host_Program {
public:
    static constexpr const char* Ended_Mark = "[host program ended]";

    Host_Program() = default;
    ~Host_Program();
    Host_Program(const Host_Program&) = delete;
    Host_Program& operator=(const Host_Program&) = delete;

    // Whether the host's program file exists (a Linux path such as /usr/sbin/dnsmasq).
    static bool Exists(const std::string& program);
    // The version of Wine this program runs under, empty on Windows itself.
    static std::string Wine_Version();
    // The host's path of a file or folder of this program's (empty when not under Wine).
    static std::string Host_Path(const std::filesystem::path& path);

    // Starts program with arguments; its standard output and error are appended to output.
    bool Start(const std::string& program, const std::vector<std::string>& arguments,
               const std::filesystem::path& output);
    // What the program wrote so far (output written before it started is not its).
    std::string Output() const;
    bool Running() const;
    // Waits until the program has ended (true) or timeout_ms passes.
    bool Wait_Ended(int timeout_ms) const;
    // Waits until the output holds text (true), the program ends or timeout_ms passes.
    bool Wait_For_Output(const std::string& text, int timeout_ms) const;
    // The program ended with status 0.
    bool Succeeded() const;
    // Ends the program and waits (a few seconds at most) until the shell says it has ended.
    void Stop();

private:
    static constexpr uintptr_t No_Input = ~uintptr_t(0);
    // The test's end of the socket that is the program's input.
    uintptr_t input_ = No_Input;
    std::filesystem::path output_;
    size_t output_start_ = 0;
};
