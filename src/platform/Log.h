#pragma once
// The program's log file: UTF-8 with a byte-order mark, one entry per call:
//   DD/MM/YYYY HH:NN:SS.ZZZ UTC:  text CR LF ---------- CR LF
// Safe from any thread: writers take the log busy flag, and an entry that cannot get it within
// 200 ms is dropped rather than interleaved.

#include <string>
#include <string_view>

// Converts to UTF-8 and writes one entry.
void Write_Log(std::u16string_view text);
// Writes one entry whose text is already 8-bit (UTF-8 for this file).
void Write_Log_Ansi(std::string_view text);

// The log file's path: by default the program's path (without a final ".exe") + "_Log.txt".
std::u16string Log_File_Path();
// Replaces the path (tests, tools); an empty path restores the default.
void Set_Log_File_Path(std::u16string_view path);
