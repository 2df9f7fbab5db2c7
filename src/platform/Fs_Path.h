#pragma once
// Paths for std::filesystem and the C++ library's file streams. On Windows the library reads a path made
// from a narrow string in the system ANSI code page, so a wide text goes through Fs_Path (UTF-16 there,
// UTF-8 on Linux), never through Os_Path.

#include <filesystem>
#include <string>
#include <string_view>

// With every delimiter the platform's; names that do not convert come back with U+FFFD, never as an error.
std::filesystem::path Fs_Path(std::u16string_view path);
std::u16string From_Fs_Path(const std::filesystem::path& path);
