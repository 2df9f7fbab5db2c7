#pragma once
// The operating-system half of the file operations: one attempt each, no retries, no logging.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Writes all of the bytes, going on after interruptions and short writes; false on an error.
bool Os_Write_All(int fd, const char* data, size_t size);
// True when the path names a file (anything but a folder): something Delete_File can remove.
bool Os_File_Present(std::u16string_view path);
// True when the path names anything at all, a folder included.
bool Os_Path_Present(std::u16string_view path);
// True when the path names a regular file (after links) on a file system that is not a network one.
bool Os_Regular_Local_File(std::u16string_view path);
// Removes a file; true when it is gone (also when it was never there).
bool Os_Delete_File(std::u16string_view path);
// True when two spellings name one path for Rename_File: equal on Linux, equal without ASCII case on
// Windows (whose file names are not case sensitive).
bool Os_Same_Path(std::u16string_view a, std::u16string_view b);
// True for a path whose missing folders Force_Folders may create: an absolute local path on Linux, a
// drive path ("C:\...") or a network path ("\\server\share\...") on Windows.
bool Os_Rooted_Path(std::u16string_view path);
// Moves a file or folder onto a new path (replacing a file there).
bool Os_Move_File(std::u16string_view old_path, std::u16string_view new_path);
// Reads a whole regular file of at most max_bytes. Opening never waits (a FIFO is refused, not read), and
// folders, devices and larger files are refused.
bool Os_Read_Regular_File(std::u16string_view path, size_t max_bytes, std::vector<uint8_t>& bytes);

struct TqFile_Version;
// The version a program file carries (the ELF note on Linux, the VERSIONINFO resource on Windows); false
// when it has none or cannot be read.
bool Os_Read_File_Version(std::u16string_view path, TqFile_Version& version);
