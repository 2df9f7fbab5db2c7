#include "server/storage/TqFile_Store.h"

#include "net/File_CRC_Word.h"
#include "platform/Date_Time.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr size_t Max_Name_Length = 200;
constexpr std::u16string_view Partial_Folder = u".partial";

fs::path Path_Of(std::u16string_view name) { return fs::path(Wide_To_Utf8(name)); }

std::u16string Reservation(std::u16string_view folder, std::u16string_view name)
{
    return Lower_Text(folder) + u"/" + Lower_Text(name);
}

}  // namespace

uint16_t File_Checksum(const fs::path& path) { return File_CRC_Word(From_Os_Path(path.string())); }

bool Copy_Is_Current(uint32_t size_low, double time_utc, uint16_t checksum, const TqStored_File& file,
                     const fs::path& path)
{
    constexpr double Same_Time_Days = 2.0 / 86400;
    return size_low == uint32_t(file.Size) && std::fabs(time_utc - file.Time_UTC) < Same_Time_Days &&
           checksum == File_Checksum(path);
}

TDateTime File_Time_UTC(const fs::path& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return 0;
    return Unix_To_Date_Time(double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) / 1e9);
}

bool Sync_Folder(const fs::path& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

TqFile_Store::TqFile_Store(fs::path files_root) : root_(std::move(files_root)) {}

bool TqFile_Store::Is_Safe_Name(std::u16string_view name)
{
    if (name.empty() || name.size() > Max_Name_Length || name[0] == u'.' || Same_Text(name, Deleted_Folder))
        return false;
    if (name.find(u"..") != std::u16string_view::npos || name.find(u'/') != std::u16string_view::npos ||
        name.find(u'\\') != std::u16string_view::npos)
        return false;
    return Safe_File_Name(name) == name;
}

fs::path TqFile_Store::Folder_Path(std::u16string_view folder, bool deleted) const
{
    if (!Is_Safe_Name(folder))
        return {};
    fs::path path = root_ / Path_Of(folder);
    return deleted ? path / Path_Of(Deleted_Folder) : path;
}

fs::path TqFile_Store::File_Path(std::u16string_view folder, std::u16string_view name) const
{
    if (!Is_Safe_Name(folder) || !Is_Safe_Name(name))
        return {};
    return Folder_Path(folder, false) / Path_Of(name);
}

fs::path TqFile_Store::Partial_Path(std::u16string_view folder, std::u16string_view name) const
{
    if (!Is_Safe_Name(folder) || !Is_Safe_Name(name))
        return {};
    return Folder_Path(folder, false) / Path_Of(Partial_Folder) / Path_Of(name);
}

bool TqFile_Store::Create_Folder(std::u16string_view folder)
{
    const fs::path deleted = Folder_Path(folder, true);
    std::error_code error;
    return !deleted.empty() && (fs::create_directories(deleted, error) || fs::is_directory(deleted, error));
}

bool TqFile_Store::Folder_Exists(std::u16string_view folder) const
{
    const fs::path path = Folder_Path(folder, false);
    std::error_code error;
    return !path.empty() && fs::is_directory(path, error);
}

bool TqFile_Store::Find(std::u16string_view folder, std::u16string_view name, TqStored_File& file) const
{
    const fs::path path = File_Path(folder, name);
    struct stat info {};
    if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    file.Name = name;
    file.Size = info.st_size;
    file.Time_UTC = Unix_To_Date_Time(double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) / 1e9);
    return true;
}

bool TqFile_Store::List(std::u16string_view folder, bool deleted, std::u16string_view mask,
                        std::vector<TqStored_File>& files) const
{
    const fs::path path = Folder_Path(folder, deleted);
    std::error_code error;
    if (path.empty() || !fs::is_directory(path, error))
        return false;
    for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
        const std::u16string name = Utf8_To_Wide(it->path().filename().string());
        if (name.empty() || name[0] == u'.' || !it->is_regular_file(error) || !Matches_Mask(name, mask))
            continue;
        TqStored_File file;
        file.Name = name;
        file.Size = int64_t(it->file_size(error));
        file.Time_UTC = File_Time_UTC(it->path());
        files.push_back(std::move(file));
    }
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.Name < b.Name; });
    return !error;
}

bool TqFile_Store::Install(std::u16string_view folder, std::u16string_view name, const fs::path& staged,
                           TDateTime time_utc, std::string& problem)
{
    const fs::path target = File_Path(folder, name);
    if (target.empty() || !Folder_Exists(folder)) {
        problem = "no such server folder";
        return false;
    }
    std::error_code error;
    if (time_utc > 0)
        Set_File_Write_Time_UTC(From_Os_Path(staged.string()), time_utc);
    if (fs::exists(target, error)) {
        // The previous version gets a second name in Deleted first, so that the file name never
        // stops existing: the rename below replaces it in one step.
        const fs::path previous = Folder_Path(folder, true) / Path_Of(name);
        fs::create_directories(previous.parent_path(), error);
        fs::remove(previous, error);
        fs::create_hard_link(target, previous, error);
        if (error)
            fs::copy_file(target, previous, fs::copy_options::overwrite_existing, error);
        if (error) {
            problem = "cannot keep the previous version: " + error.message();
            return false;
        }
        Sync_Folder(previous.parent_path());
    }
    fs::rename(staged, target, error);
    if (error) {
        problem = "cannot install the file: " + error.message();
        return false;
    }
    Sync_Folder(target.parent_path());
    return true;
}

bool TqFile_Store::Reserve(std::u16string_view folder, std::u16string_view name)
{
    std::lock_guard lock(mutex_);
    return reserved_.insert(Reservation(folder, name)).second;
}

void TqFile_Store::Release(std::u16string_view folder, std::u16string_view name)
{
    std::lock_guard lock(mutex_);
    reserved_.erase(Reservation(folder, name));
}
