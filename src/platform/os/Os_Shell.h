#pragma once
// The operating-system half of starting files: a program, document, folder or web address started
// with a verb the way the desktop starts it (Windows: the shell's ShellExecuteExW; Linux: the
// program itself, the editor of the file's type, or the desktop's opener).

#include <chrono>
#include <memory>
#include <string_view>

// What a start leaves to wait for.
class TqShell_Start {
public:
    virtual ~TqShell_Start() = default;
    // Waits up to the step for what was started to end; true once it has ended, or at once when
    // nothing that could be waited for was started (a document handed to a program that was running).
    virtual bool Ended_Within(std::chrono::milliseconds step) = 0;
};

// Starts file with the verb ("open", "edit" or another verb the desktop knows) and its parameters, in
// the working folder (empty: the system's choice), hidden or shown normally. Nothing when it could
// not be started.
std::unique_ptr<TqShell_Start> Os_Shell_Start(std::u16string_view verb, std::u16string_view file,
                                              std::u16string_view parameters, std::u16string_view folder,
                                              bool hidden);
