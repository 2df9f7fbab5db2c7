#pragma once
// The operating-system half of the process and window searches.

#include "platform/os/Processes.h"

#include <sys/types.h>

#include <optional>
#include <vector>

struct TqTop_Window {
    TqWindow Window = 0;
    pid_t Pid = 0;  // 0 when unknown
    std::u16string Title;
};

// The processes of the current user, by id.
std::vector<pid_t> Os_User_Processes();
// The program path of a process (its /proc/PID/exe); empty when not readable.
std::u16string Os_Process_Path(pid_t pid);
// True when the process belongs to the current user.
bool Os_Process_Of_User(pid_t pid);
// A handle on one process that stays bound to it even when its id is reused (a pidfd); -1 when the
// process is gone. Closed with Os_Close_Process.
int Os_Open_Process(pid_t pid);
void Os_Close_Process(int process);
// Sends a signal through the handle; false on failure.
bool Os_Signal(int process, int signal);
// Waits up to the time for the process to end; true once it has.
bool Os_Wait_For_End(int process, int milliseconds);

// The top-level windows of the display in stacking or creation order, or nothing without a display.
std::optional<std::vector<TqTop_Window>> Os_Top_Windows();
// The process that owns a window; 0 when unknown or without a display.
pid_t Os_Window_Pid(TqWindow window);
// Restores, maximises, raises and activates a window, asking for attention.
void Os_Bring_To_Front(TqWindow window);
