#pragma once
// A new file only its owner may read, for the maker's secret key; one implementation per platform.

#include <filesystem>
#include <string_view>

// False when the file exists already or cannot be written whole.
bool Write_New_Private_File(const std::filesystem::path& file, std::string_view bytes);
