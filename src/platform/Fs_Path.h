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

// A path from UTF-8 text and back, delimiters untouched: for the texts of command lines, messages and
// manifests, which are UTF-8 on every platform.
inline std::filesystem::path Utf8_Fs_Path(std::string_view utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
inline std::string Utf8_Of_Path(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}
