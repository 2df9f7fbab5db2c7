#pragma once
// The operating-system half of starting programs and of asking helper programs. Arguments and paths
// are UTF-8.

#include <string>
#include <vector>

// Starts arguments[0] (a name without a folder is searched for as the system's shell would: $PATH on
// Linux, the program's folder, the system folders and PATH on Windows) with the arguments, in the
// working folder (none: this process's), detached: in a session of its own on Linux, in a process
// group of its own without this process's console on Windows. True once the program image started;
// false when it could not be (the reason goes nowhere: callers only need to know).
bool Os_Start_Detached(const std::vector<std::string>& arguments, const std::string& working_folder);
// True when the path names a regular file that this user may execute (on Windows: a program or
// batch file by its extension).
bool Os_Is_Executable(const std::string& path);
// True when the folder exists and this user may create files in it.
bool Os_Is_Writable_Folder(const std::string& path);
// The full path of a program found on the program path; empty when none is there.
std::string Os_Find_Program(const std::string& name);
// Runs a program to its end and collects its standard output (at most 1 MiB). False when it could not
// run; otherwise its exit code (on Linux 128 + signal when a signal ended it).
bool Os_Run_Capture(const std::vector<std::string>& arguments, std::string& output, int& exit_code);
