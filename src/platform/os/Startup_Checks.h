#pragma once
// The start-up checks: the operating system's level and the single-instance check.

#include <string>
#include <string_view>

// The level the application compares with its minimum: 10.0 on Linux. Every supported Linux counts as
// a current system, so the check passes and every "modern system" branch is taken.
double OS_Version();

// The instance name of a program path: its Latin letters, "_" and digits (digits only after the first
// kept character), each space as "_", lower case, at most the last 64 characters.
std::u16string Instance_Name(std::u16string_view program_path);

// Ends the process with exit code 2 after a message when the system is too old, and with exit code 1
// when another copy of the same program file runs (unless skip_instance_check). The instance lock is
// held until the process ends, so a crash never blocks the next start.
void Check_OS_And_Single_Instance(bool skip_instance_check);
