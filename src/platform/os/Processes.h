#pragma once
// Processes and their windows. On Linux program paths come from /proc/PID/exe and top-level windows
// from the X display ($DISPLAY): the window manager's client list (_NET_CLIENT_LIST) or, without one,
// the root window's children, with their process from _NET_WM_PID or the X server's resource
// extension. On Windows processes come from a Toolhelp snapshot with their image paths, and windows
// from EnumWindows.
//
// A search text names a program (ASCII case ignored, double quotes removed, blanks trimmed) by its full
// path when it is a full path on this system, else by its file name ("name.exe" and "name" name the
// same program); a text or name of fewer than three characters names nothing. Only processes of the
// current user count: on Linux with a display those that own a top-level window (a window's process
// id is taken only from a window made on this machine), otherwise every process that has a program
// path. Main thread only.

#include <cstdint>
#include <string>
#include <string_view>

// A window: an X window id or a Windows window handle; 0 is none.
using TqWindow = uint64_t;

// The full path of the program that owns the window; empty when it is not known.
std::u16string Get_Full_EXE_FN_From_Handle(TqWindow window);
// True when the search text names the program path (see above).
bool Program_Matches(std::u16string_view search, std::u16string_view program_path);
// True when a program the text names runs (see above); an error counts as running.
bool Process_Is_Running(std::u16string_view path_text);
// Ends every process the text names, never this process itself, each through a handle that stays
// bound to it so that a reused process id is never hit. On Linux SIGTERM, then SIGKILL for those
// still there after a short grace; on Windows TerminateProcess with exit code 0, waiting (as long)
// until they are gone and their files free. Errors are ignored.
void Kill_Process(std::u16string_view path_text);
// The last top-level window whose title (up to 200 characters; titles of one character or less are
// skipped) contains the text; 0 when none does or the text is empty. With bring_to_front the window is
// shown maximised in front and asks for the user's attention (EWMH on Linux, a flash on Windows).
TqWindow Find_Window_By_Title(std::u16string_view text, bool bring_to_front);
