#pragma once
// The operating-system half of starting programs and of asking helper programs.

#include <string>
#include <vector>

// Starts arguments[0] (searched in $PATH when it has no "/") with the arguments, in the working folder
// (none: this process's), detached in a session of its own. True once the program image started;
// false when it could not be (the reason goes nowhere: callers only need to know).
bool Os_Start_Detached(const std::vector<std::string>& arguments, const std::string& working_folder);
// True when the path names a regular file that this user may execute.
bool Os_Is_Executable(const std::string& path);
// True when the folder exists and this user may create files in it.
bool Os_Is_Writable_Folder(const std::string& path);
// The full path of a program found in $PATH; empty when none is there.
std::string Os_Find_Program(const std::string& name);
// Runs a program to its end and collects its standard output (at most 1 MiB). False when it could not
// run; otherwise its exit code (128 + signal when a signal ended it).
bool Os_Run_Capture(const std::vector<std::string>& arguments, std::string& output, int& exit_code);
