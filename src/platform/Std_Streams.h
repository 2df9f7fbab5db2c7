#pragma once
// The standard input, output and error of a program whose streams carry data (orv-cli's rows,
// compressed bytes, CR LF clipboard text): bytes pass as they are. Windows' C runtime opens them in
// text mode, which would write "\n" as CR LF and read CR LF as "\n"; on Linux they already pass as
// they are.

#include <cstdio>

void Binary_Std_Streams();

// A windowed program's command-line mode writes to the console it was started from: a Windows program
// with a window of its own starts without standard streams when no one redirected them, so it
// attaches to its parent's console (and writes UTF-8 there). On Linux the streams are always there.
void Attach_Parent_Console();

// True when the stream goes to a terminal rather than a file or a pipe.
bool Is_Terminal(std::FILE* stream);
