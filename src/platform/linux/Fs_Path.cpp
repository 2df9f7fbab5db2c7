#include "platform/Fs_Path.h"

#include "platform/Paths.h"

// The library takes UTF-8 here; names that are not UTF-8 still come back (as U+FFFD), never as an error.
std::filesystem::path Fs_Path(std::u16string_view path) { return std::filesystem::path(Os_Path(path)); }

std::u16string From_Fs_Path(const std::filesystem::path& path) { return From_Os_Path(path.native()); }
