#pragma once
// The desktop's editor of a file type: the application the desktop names as the default for the
// file's type (xdg-mime), started from its desktop entry's Exec line.

#include <string>
#include <string_view>
#include <vector>

// The command that opens the file in the default application of its type; empty when the desktop
// names none or its entry cannot be read.
std::vector<std::string> Os_Editor_Command(const std::string& path);

// A desktop entry's Exec value as arguments, for one file: quoted words with their escapes, %f %F %u
// %U replaced by the file (which is added at the end when none asks for it), %% as "%", other field
// codes dropped. Empty when the quotes do not close.
std::vector<std::string> Exec_Arguments(std::string_view exec, const std::string& file);
