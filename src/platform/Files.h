#pragma once
// Files and folders, with the retries the system uses for deletes and renames. Paths are wide texts;
// "\" and "/" both count as folder delimiters. Failures are results, never exceptions.

#include "platform/Types.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct TqFile_Info {
    bool Found = false;
    int64_t Size = 0;
    TDateTime Write_Time = 0;  // local date-time of the last write
    bool Is_Folder = false;
};

// Looks the path up; wildcards ("*", "?") in the name match the first entry of the folder.
TqFile_Info File_Info(std::u16string_view path);
// Found, written after early 1900, and at least min_size bytes.
bool File_Exists(std::u16string_view path, int64_t min_size = 0);
bool Folder_Exists(std::u16string_view path);
// True only for an existing regular file on a local file system: not a folder, device, pipe or socket,
// no wildcards, not a URL and not a network path ("\\server\share", "//server/share", a network mount).
// What a file named by outside text must pass before it is opened.
bool Is_Regular_Local_File(std::u16string_view path);

// True when the file is gone; a missing file counts as deleted. 1..20 attempts, a pause between
// attempts; when all fail the log gets "Delete_File failed on " + path.
bool Delete_File(std::u16string_view path, int attempts = 1);
// True when done. Equal names give true and a missing source false at once; otherwise 1..20 attempts,
// each moving the source onto the target in one step (the target is replaced only by a move that
// succeeds). Failure logs
// Rename_File failed on "OLD" to "NEW".
bool Rename_File(std::u16string_view old_path, std::u16string_view new_path, int attempts = 1);

// The pause between attempts of Delete_File and Rename_File (500 ms). Tests install one that does not
// sleep; an empty function restores the default.
using TqRetry_Pause = std::function<void(std::chrono::milliseconds)>;
void Set_File_Retry_Pause(TqRetry_Pause pause);

// One folder, no parents.
bool Create_Folder(std::u16string_view path);
// Creates every missing level of an absolute path; true when the folder exists at the end.
bool Force_Folders(std::u16string_view path);
// Deletes every file (not folders, not names starting with ".") in the folder that matches the mask.
void Delete_Files_By_Mask(std::u16string_view folder, std::u16string_view mask);
// Deletes the folder with everything below it (symbolic links are removed, never followed). Refuses an
// empty or relative path, the root and the user's home folder itself.
bool Delete_Folder_Tree(std::u16string_view folder);
// Lets a program file run: adds an execute bit beside each read bit where files carry such bits;
// nothing to do on Windows, where the name says what runs.
bool Allow_Execute(std::u16string_view path);
// Sets the last access and last write time, taking the time as UTC.
bool Set_File_Write_Time_UTC(std::u16string_view path, TDateTime time);
// The names of the files in the folder (the program's folder when empty) that match the mask, lower
// case, sorted, as CR LF separated lines; with or without extension; first_only stops after one.
std::u16string List_Files(std::u16string_view folder, std::u16string_view mask, bool keep_extension,
                          bool first_only = false);
// An open file of the operating system: a descriptor on Linux, a HANDLE on Windows.
using TqFile_Handle = intptr_t;
inline constexpr TqFile_Handle No_File_Handle = -1;
// Closes a handle; No_File_Handle (or any other value that names no file: a negative descriptor, a null
// HANDLE) means none. True when closed or already empty. A failing close logs label +
// "; Close_Handle Error Code (hex): " + the error. The handle becomes No_File_Handle.
bool Close_Handle(TqFile_Handle& handle, std::u16string_view label);

// Windows-style mask matching: "*" any run, "?" any one character, ASCII case ignored; "*.*" and "*"
// match every name.
bool Matches_Mask(std::u16string_view name, std::u16string_view mask);
