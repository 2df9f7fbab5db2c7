#pragma once
// What the platform lets others do with a file that only its owner is to read: empty when nobody but
// the owner has any access, else what is wrong.

#include <filesystem>
#include <string>

std::string Owner_Only_Problem(const std::filesystem::path& file);
