#pragma once
// The server's log: one line per event, "YYYY-MM-DD HH:MM:SS.mmm UTC text", written to standard
// error and appended to a file. Safe from any thread; a line goes out in one write, so lines of
// several threads never interleave. Texts carry what clients sent (names, reasons), so control
// characters and backslashes are escaped ("\x0a", "\\"): a client cannot write a line of its own,
// nor, with C1 controls, line separators or bidirectional overrides, make a line read otherwise.

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

class TqServer_Log {
public:
    // The process's log. Until Open_File is called it writes to standard error only.
    static TqServer_Log& Instance();

    // Appends to this file from now on (its folder must exist); false when it cannot be opened.
    bool Open_File(const std::string& path);
    void Close_File();
    // Standard error on or off (tests keep their output quiet).
    void Set_Echo(bool echo);

    void Line(std::string_view text);

    // The time stamp of now, as written at the start of each line.
    static std::string Stamp();
    // The text as a line shows it.
    static std::string Escaped(std::string_view text);

private:
    TqServer_Log() = default;
    ~TqServer_Log();

    std::mutex mutex_;
    std::FILE* file_ = nullptr;
    bool echo_ = true;
};

// Shorthand: one line in the process's log.
void Server_Log(std::string_view text);
