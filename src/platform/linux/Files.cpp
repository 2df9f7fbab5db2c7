#include "platform/Files.h"

#include "platform/Date_Time.h"
#include "platform/File_Primitives.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Special_Folder.h"
#include "platform/Text.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <vector>

namespace {

constexpr int Max_Tree_Depth = 256;

bool Has_Wildcard(std::u16string_view name) { return name.find_first_of(u"*?") != std::u16string_view::npos; }

// The entry names of a folder, without "." and "..".
std::vector<std::string> Entries_Of(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return names;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

std::string Join(const std::string& folder, const std::string& name)
{
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

TDateTime Local_Date_Time(const timespec& time)
{
    return Local_From_UTC(Unix_To_Date_Time(double(time.tv_sec) + time.tv_nsec / 1e9));
}

bool Is_Plain_File(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

// Removes the folder name inside the open folder parent with everything below it: sub-folders first,
// then files, then the folder itself. Every step goes through the open descriptors and never follows a
// link, so a folder swapped for a link while the walk runs is removed as a link, never descended.
bool Remove_Tree_At(int parent, const char* name, int depth)
{
    if (depth > Max_Tree_Depth)
        return false;
    const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return false;
    }
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir))
        if (std::string_view(entry->d_name) != "." && std::string_view(entry->d_name) != "..")
            names.emplace_back(entry->d_name);
    std::sort(names.begin(), names.end());
    for (const std::string& entry : names) {
        struct stat info {};
        if (fstatat(fd, entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode))
            Remove_Tree_At(fd, entry.c_str(), depth + 1);
    }
    for (const std::string& entry : names) {
        struct stat info {};
        if (fstatat(fd, entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(info.st_mode))
            unlinkat(fd, entry.c_str(), 0);
    }
    closedir(dir);
    return unlinkat(parent, name, AT_REMOVEDIR) == 0;
}


bool Copy_Contents(int from, int to)
{
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got == 0;
        if (!Os_Write_All(to, buffer, size_t(got)))
            return false;
    }
}

// A move that rename cannot make (another file system): the file is copied under a temporary name
// beside the target, flushed to the disk, renamed onto the target, and only then is the source
// deleted, so that a failure at any point leaves the source as it was and no partial target.
bool Copy_Across_Volumes(const std::string& from, const std::string& to)
{
    const int source = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    struct stat info {};
    if (source < 0 || fstat(source, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (source >= 0)
            close(source);
        return false;
    }
    std::string temporary = to + ".moving-XXXXXX";
    const int target = mkostemp(temporary.data(), O_CLOEXEC);
    bool copied = target >= 0 && Copy_Contents(source, target) && fchmod(target, info.st_mode & 07777) == 0 &&
                  fsync(target) == 0;
    close(source);
    if (target >= 0)
        copied = close(target) == 0 && copied;
    if (copied)
        copied = rename(temporary.c_str(), to.c_str()) == 0;
    if (!copied) {
        if (target >= 0)
            unlink(temporary.c_str());
        return false;
    }
    const size_t cut = to.find_last_of('/');
    const std::string folder = cut == std::string::npos ? "." : cut == 0 ? "/" : to.substr(0, cut);
    if (const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        fsync(dir);
        close(dir);
    }
    unlink(from.c_str());
    return true;
}

std::u16string Hex_Code(int code)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04X", unsigned(code));
    return From_Os_Path(buffer);
}

}  // namespace

bool Os_Write_All(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t done = write(fd, data, size);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        data += done;
        size -= size_t(done);
    }
    return true;
}

bool Os_File_Present(std::u16string_view path) { return Is_Plain_File(Os_Path(path)); }

bool Os_Regular_Local_File(std::u16string_view path)
{
    // File systems whose files live on another machine (NFS, SMB, CIFS, SMB2, AFS, 9P, Ceph, Coda).
    static constexpr unsigned long Network_Types[] = {0x6969,     0x517B,     0xFF534D42, 0xFE534D42,
                                                      0x5346414F, 0x01021997, 0x00C36400, 0x73757245};
    const std::string os_path = Os_Path(path);
    struct stat info {};
    struct statfs volume {};
    if (stat(os_path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || statfs(os_path.c_str(), &volume) != 0)
        return false;
    return std::find(std::begin(Network_Types), std::end(Network_Types), (unsigned long)volume.f_type) ==
           std::end(Network_Types);
}

// Names are compared exactly: names that differ only in case are different files here.
bool Os_Same_Path(std::u16string_view a, std::u16string_view b) { return a == b; }

// A network path (two delimiters first) has no server part to create here.
bool Os_Rooted_Path(std::u16string_view path)
{
    return path.size() >= 2 && (path[0] == u'/' || path[0] == u'\\') && path[1] != u'/' && path[1] != u'\\';
}

bool Os_Path_Present(std::u16string_view path)
{
    struct stat info {};
    return lstat(Os_Path(path).c_str(), &info) == 0;
}

bool Os_Delete_File(std::u16string_view path)
{
    return unlink(Os_Path(path).c_str()) == 0 || errno == ENOENT;
}

bool Os_Move_File(std::u16string_view old_path, std::u16string_view new_path)
{
    const std::string from = Os_Path(old_path), to = Os_Path(new_path);
    if (rename(from.c_str(), to.c_str()) == 0)
        return true;
    return errno == EXDEV && Copy_Across_Volumes(from, to);
}

bool Os_Read_Regular_File(std::u16string_view path, size_t max_bytes, std::vector<uint8_t>& bytes)
{
    TqFile_Handle fd = open(Os_Path(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat info {};
    bool read_all = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && uint64_t(info.st_size) <= max_bytes;
    if (read_all) {
        bytes.resize(size_t(info.st_size));
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += size_t(got);
        }
        // A file that shrank while it was read keeps what was there.
        bytes.resize(done);
    }
    Close_Handle(fd, u"Os_Read_Regular_File");
    return read_all;
}

TqFile_Info File_Info(std::u16string_view path)
{
    TqFile_Info result;
    std::string os_path = Os_Path(path);
    if (Has_Wildcard(File_Name_Of(path))) {
        std::string folder = Os_Path(Folder_Of(path));
        std::u16string mask = File_Name_Of(path);
        os_path.clear();
        for (const std::string& name : Entries_Of(folder)) {
            if (Matches_Mask(From_Os_Path(name), mask)) {
                os_path = Join(folder, name);
                break;
            }
        }
        if (os_path.empty())
            return result;
    }
    struct stat info {};
    if (stat(os_path.c_str(), &info) != 0)
        return result;
    result.Found = true;
    result.Is_Folder = S_ISDIR(info.st_mode);
    result.Size = result.Is_Folder ? 0 : int64_t(info.st_size);
    result.Write_Time = Local_Date_Time(info.st_mtim);
    return result;
}

bool Folder_Exists(std::u16string_view path)
{
    struct stat info {};
    return !path.empty() && stat(Os_Path(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Create_Folder(std::u16string_view path) { return !path.empty() && mkdir(Os_Path(path).c_str(), 0755) == 0; }

void Delete_Files_By_Mask(std::u16string_view folder, std::u16string_view mask)
{
    std::string os_folder = Os_Path(folder);
    for (const std::string& name : Entries_Of(os_folder)) {
        std::string path = Join(os_folder, name);
        if (name[0] != '.' && Is_Plain_File(path) && Matches_Mask(From_Os_Path(name), mask))
            Delete_File(From_Os_Path(path), 1);
    }
}

// The root and the home folder, whatever the spelling: callers build tree paths from names that may be
// empty, so a path that comes out as one of these is a mistake, never a request.
bool Protected_Folder(const std::string& folder)
{
    char* real = realpath(folder.c_str(), nullptr);
    if (!real)
        return true;
    const std::string resolved = real;
    std::free(real);
    const std::string home = Os_Path(Home_Folder());
    char* real_home = home.empty() ? nullptr : realpath(home.c_str(), nullptr);
    const bool is_home = real_home && resolved == real_home;
    std::free(real_home);
    return resolved == "/" || is_home;
}

bool Delete_Folder_Tree(std::u16string_view folder)
{
    std::string os_folder = Os_Path(folder);
    while (os_folder.size() > 1 && os_folder.back() == '/')
        os_folder.pop_back();
    struct stat info {};
    if (os_folder.empty() || os_folder[0] != '/' || lstat(os_folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        Protected_Folder(os_folder))
        return false;
    const size_t cut = os_folder.find_last_of('/');
    const std::string parent_path = cut == 0 ? "/" : os_folder.substr(0, cut);
    const int parent = open(parent_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return false;
    const bool removed = Remove_Tree_At(parent, os_folder.c_str() + cut + 1, 0);
    close(parent);
    return removed;
}

bool Allow_Execute(std::u16string_view path)
{
    const std::string file = Os_Path(path);
    struct stat info{};
    if (stat(file.c_str(), &info) != 0)
        return false;
    const mode_t mode = info.st_mode & 07777;
    return chmod(file.c_str(), mode | ((mode & 0444) >> 2)) == 0;
}

bool Set_File_Write_Time_UTC(std::u16string_view path, TDateTime time)
{
    double seconds = Date_Time_To_Unix(time);
    if (!std::isfinite(seconds))
        return false;
    TqFile_Handle fd = open(Os_Path(path).c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    timespec times[2];
    times[0].tv_sec = time_t(std::floor(seconds));
    times[0].tv_nsec = long((seconds - std::floor(seconds)) * 1e9);
    times[1] = times[0];
    bool set = futimens(fd, times) == 0;
    Close_Handle(fd, u"Set_File_Write_Time_UTC");
    return set;
}

std::u16string List_Files(std::u16string_view folder, std::u16string_view mask, bool keep_extension, bool first_only)
{
    std::string os_folder = Os_Path(folder.empty() ? Program_Folder() : std::u16string(folder));
    std::u16string lines;
    for (const std::string& name : Entries_Of(os_folder)) {
        std::u16string wide = From_Os_Path(name);
        if (!Is_Plain_File(Join(os_folder, name)) || !Matches_Mask(wide, mask))
            continue;
        Add_Line(Lower_Text(File_Name_Of(wide, keep_extension)), lines);
        if (first_only)
            break;
    }
    return lines;
}

bool Close_Handle(TqFile_Handle& handle, std::u16string_view label)
{
    if (handle < 0 || handle > INT_MAX) {
        handle = No_File_Handle;
        return true;
    }
    int result = close(int(handle));
    int code = errno;
    // The descriptor is released even when close reports an error; keeping it would invite a second
    // close of a number that may already belong to another file.
    handle = No_File_Handle;
    if (result == 0)
        return true;
    Write_Log(std::u16string(label) + u"; Close_Handle Error Code (hex): " + Hex_Code(code));
    return false;
}
