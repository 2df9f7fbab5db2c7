/*
 * Converts between the program's UTF-16 paths and std::filesystem paths through their wide form.
 */
#include "platform/Fs_Path.h"

#include "platform/windows/Wide_Path.h"

std::filesystem::path Fs_Path(std::u16string_view path) { return std::filesystem::path(Wide_Path(path)); }

std::u16string From_Fs_Path(const std::filesystem::path& path) { return From_Wide(path.native()); }
