#include "platform/Files.h"

#include "platform/Date_Time.h"
#include "platform/File_Handles.h"
#include "platform/File_Primitives.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Special_Folder.h"
#include "platform/Text.h"
#include "platform/windows/File_Time.h"
#include "platform/windows/Wide_Path.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Max_Tree_Depth = 256;
constexpr DWORD No_Attributes = INVALID_FILE_ATTRIBUTES;

bool Has_Wildcard(std::u16string_view name) { return name.find_first_of(u"*?") != std::u16string_view::npos; }

DWORD Attributes_Of(std::u16string_view path) { return GetFileAttributesW(Wide_Path(path).c_str()); }

bool Is_Folder(DWORD attributes) { return attributes != No_Attributes && (attributes & FILE_ATTRIBUTE_DIRECTORY); }

// A folder or a link to one (a symbolic link or junction): removed as itself, never entered.
bool Is_Link(DWORD attributes) { return attributes != No_Attributes && (attributes & FILE_ATTRIBUTE_REPARSE_POINT); }

struct TqFolder_Entry {
    std::u16string Name;
    WIN32_FIND_DATAW Data;
};

// The entries of a folder without "." and "..", sorted by name, so that the first match of a mask is the
// same whatever order the file system keeps.
std::vector<TqFolder_Entry> Entries_Of(std::u16string_view folder)
{
    std::vector<TqFolder_Entry> entries;
    WIN32_FIND_DATAW data{};
    const std::wstring pattern = Wide_Path(Add_Backslash(folder.empty() ? u"." : folder) + u"*");
    HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return entries;
    do {
        std::u16string name = From_Wide(data.cFileName);
        if (name != u"." && name != u"..")
            entries.push_back({std::move(name), data});
    } while (FindNextFileW(search, &data));
    FindClose(search);
    std::sort(entries.begin(), entries.end(),
              [](const TqFolder_Entry& a, const TqFolder_Entry& b) { return a.Name < b.Name; });
    return entries;
}

std::u16string Join(std::u16string_view folder, std::u16string_view name)
{
    return folder.empty() ? std::u16string(name) : Add_Backslash(folder) + std::u16string(name);
}

TDateTime Local_Write_Time(const FILETIME& time) { return Local_From_UTC(Date_Time_From_File_Time(time)); }

std::u16string Hex_Code(DWORD code)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04lX", static_cast<unsigned long>(code));
    return From_Os_Path(buffer);
}

// The full path without trailing delimiters ("C:\" keeps its own); empty when it is not absolute.
std::u16string Full_Path(std::u16string_view path)
{
    const std::wstring wide = Wide_Path(path);
    const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return {};
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size)
        return {};
    full.resize(length);
    while (full.size() > 3 && full.back() == L'\\')
        full.pop_back();
    return From_Wide(full);
}

bool Is_Absolute(std::u16string_view path)
{
    const bool drive = path.size() >= 3 && Ascii_Upper(path[0]) >= u'A' && Ascii_Upper(path[0]) <= u'Z' &&
                       path[1] == u':' && (path[2] == u'\\' || path[2] == u'/');
    const bool network = path.size() >= 2 && (path[0] == u'\\' || path[0] == u'/') && (path[1] == u'\\' || path[1] == u'/');
    return drive || network;
}

// A network share's root: "\\server\share" with nothing below it.
bool Is_Share_Root(const std::u16string& full)
{
    if (full.size() < 2 || full[0] != u'\\' || full[1] != u'\\')
        return false;
    return std::count(full.begin() + 2, full.end(), u'\\') <= 1;
}

// A drive's root, a share's root and the user's profile folder: callers build tree paths from names
// that may be empty, so a path that comes out as one of these is a mistake, never a request.
bool Protected_Folder(const std::u16string& full)
{
    const std::u16string home = Full_Path(Home_Folder());
    return full.size() <= 3 || Is_Share_Root(full) || (!home.empty() && Same_Text(full, home));
}

bool Remove_Folder(const std::u16string& folder)
{
    const std::wstring wide = Wide_Path(folder);
    SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
    return RemoveDirectoryW(wide.c_str()) != 0;
}

// Removes the folder with everything below it: sub-folders first, then files, then the folder itself.
// The folder is held open without delete sharing while its entries go, so it cannot be renamed or
// swapped for a link meanwhile; links inside are removed as links, never entered.
bool Remove_Tree(const std::u16string& folder, int depth)
{
    if (depth > Max_Tree_Depth)
        return false;
    HANDLE held = CreateFileW(Wide_Path(folder).c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                              nullptr);
    if (held == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool plain_folder = GetFileInformationByHandle(held, &info) && Is_Folder(info.dwFileAttributes) &&
                              !Is_Link(info.dwFileAttributes);
    if (plain_folder) {
        const std::vector<TqFolder_Entry> entries = Entries_Of(folder);
        for (const TqFolder_Entry& entry : entries) {
            const DWORD attributes = entry.Data.dwFileAttributes;
            if (Is_Folder(attributes) && !Is_Link(attributes))
                Remove_Tree(Join(folder, entry.Name), depth + 1);
            else if (Is_Folder(attributes))
                Remove_Folder(Join(folder, entry.Name));
        }
        for (const TqFolder_Entry& entry : entries)
            if (!Is_Folder(entry.Data.dwFileAttributes))
                Os_Delete_File(Join(folder, entry.Name));
    }
    CloseHandle(held);
    return plain_folder && Remove_Folder(folder);
}

}  // namespace

bool Os_File_Present(std::u16string_view path)
{
    const DWORD attributes = Attributes_Of(path);
    return attributes != No_Attributes && !Is_Folder(attributes);
}

bool Os_Path_Present(std::u16string_view path) { return Attributes_Of(path) != No_Attributes; }

bool Os_Same_Path(std::u16string_view a, std::u16string_view b) { return Same_Text(a, b); }

bool Os_Rooted_Path(std::u16string_view path) { return Is_Absolute(path); }

bool Os_Regular_Local_File(std::u16string_view path)
{
    const std::wstring wide = Wide_Path(path);
    HANDLE file = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool regular = GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
                         !Is_Folder(info.dwFileAttributes);
    CloseHandle(file);
    if (!regular)
        return false;
    // A mapped network drive reads like a local path.
    wchar_t volume[MAX_PATH + 1] = {};
    return GetVolumePathNameW(wide.c_str(), volume, MAX_PATH) && GetDriveTypeW(volume) != DRIVE_REMOTE;
}

bool Os_Delete_File(std::u16string_view path)
{
    const std::wstring wide = Wide_Path(path);
    // A read-only file is deleted too: its attributes are cleared first.
    SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (DeleteFileW(wide.c_str()))
        return true;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool Os_Move_File(std::u16string_view old_path, std::u16string_view new_path)
{
    // Across volumes the system copies and then deletes the source, so a failure leaves the source.
    return MoveFileExW(Wide_Path(old_path).c_str(), Wide_Path(new_path).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH) != 0;
}

bool Os_Read_Regular_File(std::u16string_view path, size_t max_bytes, std::vector<uint8_t>& bytes)
{
    TqFile_Handle handle = Open_File_Handle(path, 3);
    if (handle == No_File_Handle)
        return false;
    LARGE_INTEGER size{};
    const bool read_all = GetFileSizeEx(reinterpret_cast<HANDLE>(handle), &size) && size.QuadPart >= 0 &&
                          uint64_t(size.QuadPart) <= max_bytes;
    if (read_all) {
        bytes.resize(size_t(size.QuadPart));
        size_t done = 0;
        while (done < bytes.size()) {
            DWORD got = 0;
            const DWORD chunk = DWORD(std::min<size_t>(bytes.size() - done, 1u << 30));
            if (!ReadFile(reinterpret_cast<HANDLE>(handle), bytes.data() + done, chunk, &got, nullptr) || got == 0)
                break;
            done += got;
        }
        // A file that shrank while it was read keeps what was there.
        bytes.resize(done);
    }
    Close_Handle(handle, u"Os_Read_Regular_File");
    return read_all;
}

TqFile_Info File_Info(std::u16string_view path)
{
    TqFile_Info result;
    std::u16string found(path);
    if (Has_Wildcard(File_Name_Of(path))) {
        const std::u16string folder = Folder_Of(path);
        const std::u16string mask = File_Name_Of(path);
        found.clear();
        for (const TqFolder_Entry& entry : Entries_Of(folder)) {
            if (Matches_Mask(entry.Name, mask)) {
                found = Join(folder, entry.Name);
                break;
            }
        }
        if (found.empty())
            return result;
    }
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(Wide_Path(found).c_str(), GetFileExInfoStandard, &data))
        return result;
    result.Found = true;
    result.Is_Folder = Is_Folder(data.dwFileAttributes);
    result.Size = result.Is_Folder ? 0 : int64_t((uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    result.Write_Time = Local_Write_Time(data.ftLastWriteTime);
    return result;
}

bool Folder_Exists(std::u16string_view path) { return !path.empty() && Is_Folder(Attributes_Of(path)); }

bool Create_Folder(std::u16string_view path)
{
    return !path.empty() && CreateDirectoryW(Wide_Path(path).c_str(), nullptr) != 0;
}

void Delete_Files_By_Mask(std::u16string_view folder, std::u16string_view mask)
{
    for (const TqFolder_Entry& entry : Entries_Of(folder))
        if (entry.Name[0] != u'.' && !Is_Folder(entry.Data.dwFileAttributes) && Matches_Mask(entry.Name, mask))
            Delete_File(Join(folder, entry.Name), 1);
}

bool Delete_Folder_Tree(std::u16string_view folder)
{
    if (!Is_Absolute(folder))
        return false;
    const std::u16string full = Full_Path(folder);
    const DWORD attributes = full.empty() ? No_Attributes : Attributes_Of(full);
    if (!Is_Folder(attributes) || Protected_Folder(full))
        return false;
    // A link given as the tree itself is removed as a link.
    return Is_Link(attributes) ? Remove_Folder(full) : Remove_Tree(full, 0);
}

bool Allow_Execute(std::u16string_view) { return true; }

bool Set_File_Write_Time_UTC(std::u16string_view path, TDateTime time)
{
    FILETIME file_time{};
    if (!File_Time_From_Date_Time(time, file_time))
        return false;
    HANDLE file = CreateFileW(Wide_Path(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool set = SetFileTime(file, nullptr, &file_time, &file_time) != 0;
    TqFile_Handle handle = reinterpret_cast<TqFile_Handle>(file);
    Close_Handle(handle, u"Set_File_Write_Time_UTC");
    return set;
}

std::u16string List_Files(std::u16string_view folder, std::u16string_view mask, bool keep_extension, bool first_only)
{
    const std::u16string where = folder.empty() ? Program_Folder() : std::u16string(folder);
    std::u16string lines;
    for (const TqFolder_Entry& entry : Entries_Of(where)) {
        if (Is_Folder(entry.Data.dwFileAttributes) || !Matches_Mask(entry.Name, mask))
            continue;
        Add_Line(Lower_Text(File_Name_Of(entry.Name, keep_extension)), lines);
        if (first_only)
            break;
    }
    return lines;
}

bool Close_Handle(TqFile_Handle& handle, std::u16string_view label)
{
    HANDLE os_handle = reinterpret_cast<HANDLE>(handle);
    // Whatever CloseHandle says, the value is given up: a second close could hit a handle that the
    // system has given out again meanwhile.
    handle = No_File_Handle;
    if (os_handle == nullptr || os_handle == INVALID_HANDLE_VALUE)
        return true;
    if (CloseHandle(os_handle))
        return true;
    Write_Log(std::u16string(label) + u"; Close_Handle Error Code (hex): " + Hex_Code(GetLastError()));
    return false;
}
