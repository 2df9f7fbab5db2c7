#pragma once
// Where the registry lives on Linux. Every write replaces the file atomically (a temporary file renamed
// over it), so readers see the old or the new file.

#include <string>

// $XDG_CONFIG_HOME (or ~/.config) + "/ORV Software/registry.ini".
std::u16string Registry_File_Path();
