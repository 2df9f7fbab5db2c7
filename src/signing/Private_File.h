#pragma once
// A new file only its owner may read, for the maker's secret key; one implementation per platform.

#include <filesystem>
#include <string_view>

// False when the file exists already or cannot be written whole; a file left part-written is
// removed, so that a later attempt can make it.
bool Write_New_Private_File(const std::filesystem::path& file, std::string_view bytes);
