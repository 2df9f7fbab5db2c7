#pragma once
// The operating-system half of the process and window searches.

#include "platform/os/Processes.h"

#include <cstdint>
#include <optional>
#include <vector>

// A process id; 0 is none.
using TqProcess_Id = int64_t;
// A handle on one process that stays bound to it even when its id is reused (a pidfd on Linux, a
// process handle on Windows); No_Process when there is none.
using TqProcess_Handle = intptr_t;
inline constexpr TqProcess_Handle No_Process = -1;

struct TqTop_Window {
    TqWindow Window = 0;
    TqProcess_Id Pid = 0;  // 0 when unknown
    std::u16string Title;
};

// The processes a search looks at: those of the current user that own a top-level window when the
// Linux desktop has a display, else every process of the current user (always so on Windows, where a
// program without a window holds its files as much as one with a window).
std::vector<TqProcess_Id> Os_Search_Candidates();
// The processes of the current user, by id.
std::vector<TqProcess_Id> Os_User_Processes();
TqProcess_Id Os_Own_Process_Id();
// The full path of a process's program file; empty when not readable.
std::u16string Os_Process_Path(TqProcess_Id pid);
// True when the process belongs to the current user.
bool Os_Process_Of_User(TqProcess_Id pid);
// True when a search text is a full path on this system (and so names one program file, not a name).
bool Os_Is_Full_Path(std::u16string_view text);

// Opens a process to end it; No_Process when it is gone or may not be ended. Closed with
// Os_Close_Process.
TqProcess_Handle Os_Open_Process(TqProcess_Id pid);
void Os_Close_Process(TqProcess_Handle process);
// Asks the process to end: SIGTERM on Linux; on Windows, where a process cannot be asked, it is
// terminated with exit code 0. False when that failed.
bool Os_Ask_To_End(TqProcess_Handle process);
// Ends a process that did not end when asked (SIGKILL on Linux).
void Os_Force_End(TqProcess_Handle process);
// Waits up to the time for the process to end; true once it has.
bool Os_Wait_For_End(TqProcess_Handle process, int milliseconds);

// The top-level windows of the desktop in stacking or creation order, or nothing without a display.
std::optional<std::vector<TqTop_Window>> Os_Top_Windows();
// The process that owns a window; 0 when unknown or without a display.
TqProcess_Id Os_Window_Pid(TqWindow window);
// Shows a window maximised in front of the others, asking for the user's attention.
void Os_Bring_To_Front(TqWindow window);
