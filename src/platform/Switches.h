#pragma once
// Command-line switches. A presence switch is "-" or "/" followed by its name; a value switch is
// name=value or name="value". Names are compared without ASCII case. The search covers the arguments
// after the program path (on this platform every path is full of "/", so the path itself never counts).

#include <string>
#include <string_view>
#include <vector>

// True when "-" + name or "/" + name occurs in the arguments; a longer word counts too (-supportXY has
// the switch support).
bool Switch_Present(std::u16string_view name);
// The value after name + "=": up to the closing double quote when it starts with one, otherwise up to the
// next space; to the end without either. Empty when not found.
std::u16string Switch_Value(std::u16string_view name);

// The process's full command line, program path first. By default it is read once from
// /proc/self/cmdline: arguments joined by spaces, those containing a space in double quotes.
std::u16string Command_Line();
// Replaces it (tests, or a program that passes its own arguments). The text is a full command line.
void Set_Command_Line(std::u16string_view text);
// Joins arguments (UTF-8, program path first) the way Command_Line does: an argument holding a space
// is quoted, after its first "=" when it has one (Profile="My Office").
std::u16string Command_Line_From_Arguments(const std::vector<std::string>& arguments);
