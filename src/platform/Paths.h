#pragma once
// Pieces of paths. Both "\" and "/" are read as folder delimiters; folders written here end with the
// platform's delimiter.

#include <string>
#include <string_view>

// The platform's folder delimiter: "/" on Linux, "\" on Windows.
char16_t Folder_Delimiter();
// Appends the folder delimiter unless the path is empty or already ends with one.
std::u16string Add_Backslash(std::u16string_view path);
// The program file's full path, and its folder with a trailing delimiter.
std::u16string Program_Path();
std::u16string Program_Folder();
// The text up to and including the last delimiter before the last character; empty when there is none
// or the path has at most one character (so the folder of "a/b/" is "a/").
std::u16string Folder_Of(std::u16string_view path);
// The part after the last delimiter (at most 512 characters); without keep_extension the last extension
// of that name is cut.
std::u16string File_Name_Of(std::u16string_view path, bool keep_extension = true);
// The text after the last "." of the file name, lower case; empty when there is none.
std::u16string File_Extension(std::u16string_view path);
// A path in UTF-8 with every delimiter the platform's: what Linux takes, and what logs and terminals show.
// And back from UTF-8.
std::string Os_Path(std::u16string_view path);
std::u16string From_Os_Path(std::string_view path);
