/*
 * Implements the platform file-handle calls on Win32, where a TqFile_Handle is the HANDLE itself
 * cast to that type. Open_File_Handle opens a disk file in one of four modes, and its handle then
 * goes to the position, size, read and write calls. Seeking and resizing share the file pointer.
 * File_In_Use only probes a name and keeps nothing open.
 */
#include "platform/File_Handles.h"

#include "platform/windows/Handle_Writes.h"
#include "platform/windows/Wide_Path.h"

#include <windows.h>

namespace {

HANDLE As_Handle(TqFile_Handle handle) { return reinterpret_cast<HANDLE>(handle); }

struct TqOpen_Mode {
    DWORD Access;
    DWORD Sharing;
    DWORD Disposition;
};

// The stream's modes 0..3 as CreateFileW takes them.
constexpr TqOpen_Mode Open_Modes[4] = {
    {GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING},
    {GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING},
    {GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW},
    {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING},
};

}  // namespace

// A mode above 3 has no table entry and gives No_File_Handle. Mode 2 fails on an existing file,
// since it uses CREATE_NEW.
TqFile_Handle Open_File_Handle(std::u16string_view path, uint8_t mode)
{
    if (mode > 3)
        return No_File_Handle;
    const TqOpen_Mode& open = Open_Modes[mode];
    HANDLE handle = CreateFileW(Wide_Path(path).c_str(), open.Access, open.Sharing, nullptr, open.Disposition,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_RANDOM_ACCESS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return No_File_Handle;
    // Devices (CON, NUL, COM1 ...) and pipes open too: only a file on a disk is a file here.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        return No_File_Handle;
    }
    return reinterpret_cast<TqFile_Handle>(handle);
}

bool File_In_Use(std::u16string_view path)
{
    // Opening the name itself (a link is not followed) without sharing fails only while another handle
    // holds it.
    HANDLE handle = CreateFileW(Wide_Path(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        return false;
    }
    // Any other failure, such as a missing file, counts as not in use.
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

bool Touch_File_Handle(TqFile_Handle handle)
{
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return SetFileTime(As_Handle(handle), nullptr, &now, &now) != 0;
}

int64_t File_Handle_Position(TqFile_Handle handle)
{
    LARGE_INTEGER zero{}, position{};
    // Moving by zero from the current place reports the position without changing it; the result
    // is -1 on failure.
    return SetFilePointerEx(As_Handle(handle), zero, &position, FILE_CURRENT) ? int64_t(position.QuadPart) : -1;
}

bool Seek_File_Handle(TqFile_Handle handle, int64_t position)
{
    LARGE_INTEGER target{};
    target.QuadPart = position;
    return position >= 0 && SetFilePointerEx(As_Handle(handle), target, nullptr, FILE_BEGIN) != 0;
}

int64_t File_Handle_Size(TqFile_Handle handle)
{
    LARGE_INTEGER size{};
    return GetFileSizeEx(As_Handle(handle), &size) ? int64_t(size.QuadPart) : -1;
}

bool Resize_File_Handle(TqFile_Handle handle, int64_t size)
{
    // The file ends where the pointer is, so the seek comes first and leaves the pointer at the
    // new end. A negative size fails in the seek.
    return Seek_File_Handle(handle, size) && SetEndOfFile(As_Handle(handle)) != 0;
}

uint32_t Read_File_Handle(TqFile_Handle handle, void* buffer, uint32_t count)
{
    uint32_t done = 0;
    while (done < count) {
        DWORD got = 0;
        // A read of zero bytes means end of file. The result falls short of count only at the end
        // or on an error.
        if (!ReadFile(As_Handle(handle), static_cast<uint8_t*>(buffer) + done, count - done, &got, nullptr) || got == 0)
            break;
        done += got;
    }
    return done;
}

uint32_t Write_File_Handle(TqFile_Handle handle, const void* buffer, uint32_t count)
{
    return uint32_t(Write_To_Handle(As_Handle(handle), buffer, count));
}
