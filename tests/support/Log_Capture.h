#pragma once
// Sends the log to a file of a temporary folder for one test and reads it back; the log goes back
// where it was afterwards.

#include "platform/Log.h"
#include "support/Temp_Folder.h"

#include <fstream>
#include <iterator>
#include <string>

class Log_Capture {
public:
    Log_Capture() { Set_Log_File_Path(Path()); }
    ~Log_Capture() { Set_Log_File_Path(previous_); }
    Log_Capture(const Log_Capture&) = delete;
    Log_Capture& operator=(const Log_Capture&) = delete;

    std::u16string Path() const { return folder_.File("test_Log.txt"); }

    // The raw bytes of the log file; empty when nothing was written.
    std::string Bytes() const
    {
        std::ifstream in(folder_.Path() / "test_Log.txt", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    bool Holds(const std::string& text) const { return Bytes().find(text) != std::string::npos; }

private:
    std::u16string previous_ = Log_File_Path();
    Temp_Folder folder_;
};
