#pragma once
// Processes and their windows. Program paths come from /proc/PID/exe; top-level windows from the X
// display ($DISPLAY): the window manager's client list (_NET_CLIENT_LIST) or, without one, the root
// window's children, with their process from _NET_WM_PID or the X server's resource extension.
//
// A search text matches a program whose full path contains it (ASCII case ignored) after every double
// quote is removed; a text that is then empty or blank matches nothing. With a display the searches
// look at programs that own a top-level window; without one, at every process of the current user that
// has a program path. Main thread only.

#include <cstdint>
#include <string>
#include <string_view>

// An X window id; 0 is none.
using TqWindow = uint64_t;

// The full path of the program that owns the window; empty when it is not known.
std::u16string Get_Full_EXE_FN_From_Handle(TqWindow window);
// True when a program whose path contains the text runs (see above); an error counts as running.
bool Process_Is_Running(std::u16string_view path_text);
// Ends every matching process of the current user, never this process itself: SIGTERM, then SIGKILL for
// those still there after a short grace. Errors are ignored.
void Kill_Process(std::u16string_view path_text);
// The last top-level window whose title (up to 200 characters; titles of one character or less are
// skipped) contains the text; 0 when none does or the text is empty. With bring_to_front the window is
// restored, maximised, raised, activated and marks itself as demanding attention (EWMH).
TqWindow Find_Window_By_Title(std::u16string_view text, bool bring_to_front);
