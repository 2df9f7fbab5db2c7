#pragma once
// Windows programs of the Windows build run under Wine by the Linux tests: their paths as the
// programs name them, and the command that starts one through ORV_WINE_RUN (scripts/wine-run.sh) in
// the prefix ORV_WINE_PREFIX.

#include <filesystem>
#include <string>
#include <vector>

inline constexpr const char* Wine64 = "/usr/lib/wine/wine64";

// Why a test of the Windows program that the variable names cannot run here (no Wine, or no such
// build); empty when it can.
std::string Why_Not_Runnable(const char* variable, const std::string& name);
// The variable's value; empty when it is not set.
std::string Environment(const char* name);
// A Linux path as the Windows program names it: under Wine the Linux root is drive Z:.
std::string Windows_Path(const std::filesystem::path& path);
// A path the Windows program printed, read back as the Linux path it names.
std::string Linux_Path(std::string text);
// The words that run program (a .exe of the Windows build) with the arguments under Wine.
std::vector<std::string> Wine_Argv(const std::string& program, std::vector<std::string> args);
// The profile folder of the prefix's user (ORV_WINE_PREFIX/drive_c/users/NAME), whose AppData the
// first Wine program made; empty before that.
std::filesystem::path Wine_User_Folder();
// That user's programs menu, where the group "ORV Software" goes; empty when there is none.
std::filesystem::path Wine_Programs_Menu();

// hello.cmd, an application made for Windows: its start command, "hello.cmd --installed", notes in its own
// folder that it ran (installed.txt holds "hello.cmd ran" and CR LF).
extern const std::string Hello_Cmd;
// The whole file's bytes; empty when it cannot be read.
std::string File_Text(const std::filesystem::path& path);
