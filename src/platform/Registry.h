#pragma once
// The current user's registry: on Windows the real one (HKEY_CURRENT_USER), on Linux an INI-style UTF-8
// file with one section per key ("[Software\ORV Software]") and one "name=value" line per value (see
// linux/Registry_File.h). Keys and value names are compared without ASCII case.

#include <cstdint>
#include <string>
#include <string_view>

// The text, or empty when the key or value is missing (the key is opened for reading only). An integer
// value reads as its decimal text.
std::u16string Registry_Read_String(std::u16string_view key, std::u16string_view value_name);
// Create the key when missing; true when stored.
bool Registry_Write_String(std::u16string_view key, std::u16string_view value_name, std::u16string_view text);
bool Registry_Write_Integer(std::u16string_view key, std::u16string_view value_name, int64_t number);
