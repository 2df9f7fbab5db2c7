#pragma once
// The current user's registry, kept as an INI-style UTF-8 file: one section per key
// ("[Software\ORV Software]"), one "name=value" line per value. Keys and names are compared without
// ASCII case. Every write replaces the file atomically (a temporary file renamed over it).

#include <cstdint>
#include <string>
#include <string_view>

// The text, or empty when the key or value is missing.
std::u16string Registry_Read_String(std::u16string_view key, std::u16string_view value_name);
// Create the key when missing; true when stored.
bool Registry_Write_String(std::u16string_view key, std::u16string_view value_name, std::u16string_view text);
bool Registry_Write_Integer(std::u16string_view key, std::u16string_view value_name, int64_t number);

// $XDG_CONFIG_HOME (or ~/.config) + "/ORV Software/registry.ini".
std::u16string Registry_File_Path();
