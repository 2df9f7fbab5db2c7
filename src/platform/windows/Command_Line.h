#pragma once
// Command lines of Windows programs, as the C runtime's parser (and CommandLineToArgvW) splits them.

#include <string>

// Appends one argument, after a space when the line is not empty: quoted when it holds a blank or a
// quote (or is empty), a quote escaped with a backslash, and the backslashes before a quote doubled.
void Append_Command_Line_Argument(std::wstring& line, const std::wstring& argument);
