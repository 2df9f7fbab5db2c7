#pragma once
// The operating-system half of the file stream: regular files opened by handle with the stream's
// sharing modes. One attempt each, no logging.

#include "platform/Files.h"

#include <cstdint>
#include <string_view>

// Opens a regular file (never a folder, device or pipe) for random access; No_File_Handle when it cannot.
//   0 read, others may read, must exist        1 read and write, no sharing, must exist
//   2 read and write, no sharing, created anew (the caller deletes an existing file first; a name that
//     is still taken, a link included, is refused, never followed)
//   3 read, others may read and write, must exist
TqFile_Handle Open_File_Handle(std::u16string_view path, uint8_t mode);
// Sets the last access and last write time to now.
bool Touch_File_Handle(TqFile_Handle handle);
// The file pointer, -1 on failure; moving it, true when moved.
int64_t File_Handle_Position(TqFile_Handle handle);
bool Seek_File_Handle(TqFile_Handle handle, int64_t position);
// The size, -1 on failure; cutting or growing the file to a size (the file pointer may move).
int64_t File_Handle_Size(TqFile_Handle handle);
bool Resize_File_Handle(TqFile_Handle handle, int64_t size);
// Whole transfers, going on after short ones; the bytes moved.
uint32_t Read_File_Handle(TqFile_Handle handle, void* buffer, uint32_t count);
uint32_t Write_File_Handle(TqFile_Handle handle, const void* buffer, uint32_t count);
// True while a stream of this process or another holds the file in a mode that keeps others from
// replacing it (so mode 2 must not delete it). Nothing there, or a link there, is not in use.
bool File_In_Use(std::u16string_view path);
