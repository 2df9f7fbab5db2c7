#pragma once
// orv-setup with its window: the window host on the display, the built-in pictures, the scroll-bar
// size of the program, the main window created and shown, and the message loop until the window's
// close_application ends it.

// The process's exit status; Main_Window_No_Display when there is no display to open the window on.
int Run_Main_Window();
inline constexpr int Main_Window_No_Display = -1;
