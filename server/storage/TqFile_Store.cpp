/*
 * Manages the files of one database folder's server folders on disk. Every path is built from
 * names that Is_Safe_Name accepts; an empty path means refusal, and callers test for it. Uploads
 * are staged in a hidden .partial folder, then installed by rename with the previous version
 * linked into Deleted, or linked into the hidden .dropped folder under a free numbered name.
 * Reserve_Upload records each running upload in reserved_ and in a byte ledger under mutex_ until
 * Release. Remove_Expired_Partials skips any partial whose folder and name still hold a
 * reservation.
 */
#include "server/storage/TqFile_Store.h"

#include "platform/Date_Time.h"
#include "platform/Files.h"
#include "platform/Numbered_File_Name.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Longest file or folder name in UTF-16 units.
constexpr size_t Max_Name_Length = 200;
// Dot names are refused by Is_Safe_Name and skipped by List, so these folders never clash with a
// client's name.
constexpr std::u16string_view Partial_Folder = u".partial";
constexpr std::u16string_view Info_Folder = u".info";
constexpr std::u16string_view Dropped_Folder = u".dropped";
// How many "name (n).ext" a dropped file may try before its upload is refused.
constexpr int Max_Drop_Names = 1000;

fs::path Path_Of(std::u16string_view name) { return fs::path(Wide_To_Utf8(name)); }

// Both parts are lowered, so "Docs/A.txt" and "docs/a.txt" share one reservation.
std::u16string Reservation_Key(std::u16string_view folder, std::u16string_view name)
{
    return Lower_Text(folder) + u"/" + Lower_Text(name);
}

// Blocks available to unprivileged users times the fragment size, e.g. 1000 × 4096 = 4,096,000
// bytes. A failed statvfs gives 0, which makes Reserve_Upload refuse any positive upload unless
// the free-space reserve is negative.
int64_t Free_Bytes(const fs::path& path)
{
    struct statvfs info {};
    if (statvfs(path.c_str(), &info) != 0)
        return 0;
    return int64_t(info.f_bavail) * int64_t(info.f_frsize);
}

std::u16string Name_Of(const fs::path& path) { return Utf8_To_Wide(path.filename().string()); }

}  // namespace

// Only the low 32 bits of the size are compared: a 5 GiB file (5368709120) compares as 1073741824.
// The checksum is tested last, so the cache is consulted only when size and time already agree.
bool Copy_Is_Current(uint32_t size_low, double time_utc, uint16_t checksum, TqFile_Store& store,
                     const TqOpen_File& file)
{
    // TDateTime counts days, so two seconds is 2/86400 of a day.
    constexpr double Same_Time_Days = 2.0 / 86400;
    return size_low == uint32_t(file.Size()) && std::fabs(time_utc - file.Time_UTC()) < Same_Time_Days &&
           checksum == store.Checksum(file);
}

TDateTime File_Time_UTC(const fs::path& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return 0;
    // Nanoseconds are kept so that sub-second modification times survive the conversion; a failed
    // stat gives 0.
    return Unix_To_Date_Time(double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) / 1e9);
}

// Works on files and on directories; a directory is synced so that a rename or link within it is
// on the disk.
bool Sync_Path(const fs::path& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

// Counts every regular file below the folder, including Deleted, .partial and .dropped; an
// iteration error ends the walk with the sum so far.
int64_t Folder_Bytes(const fs::path& folder)
{
    int64_t bytes = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        // Symlinks are excluded because is_regular_file follows them.
        if (it->is_regular_file(error) && !it->is_symlink(error))
            bytes += int64_t(it->file_size(error));
    }
    return bytes;
}

TqFile_Store::TqFile_Store(fs::path files_root, int deleted_versions)
    : root_(std::move(files_root)), deleted_versions_(deleted_versions)
{
}

bool TqFile_Store::Is_Safe_Name(std::u16string_view name)
{
    // Deleted is refused in any spelling that Same_Text finds equal, so no client file or folder
    // can take its place.
    if (name.empty() || name.size() > Max_Name_Length || name[0] == u'.' || Same_Text(name, Deleted_Folder) ||
        Has_Lone_Surrogate(name))
        return false;
    if (name.find(u"..") != std::u16string_view::npos || name.find(u'/') != std::u16string_view::npos ||
        name.find(u'\\') != std::u16string_view::npos)
        return false;
    // The final check requires that Safe_File_Name leaves the name unchanged; any name it would
    // alter is refused.
    return Safe_File_Name(name) == name;
}

fs::path TqFile_Store::Folder_Path(std::u16string_view folder, bool deleted) const
{
    if (!Is_Safe_Name(folder))
        return {};
    fs::path path = root_ / Path_Of(folder);
    return deleted ? path / Path_Of(Deleted_Folder) : path;
}

fs::path TqFile_Store::Dropped_Path(std::u16string_view folder) const
{
    const fs::path path = Folder_Path(folder, false);
    return path.empty() ? path : path / Path_Of(Dropped_Folder);
}

fs::path TqFile_Store::Partial_Folder_Path(std::u16string_view folder) const
{
    const fs::path path = Folder_Path(folder, false);
    return path.empty() ? path : path / Path_Of(Partial_Folder);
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
    return Partial_Folder_Path(folder) / Path_Of(name);
}

fs::path TqFile_Store::Partial_Info_Path(std::u16string_view folder, std::u16string_view name) const
{
    if (!Is_Safe_Name(folder) || !Is_Safe_Name(name))
        return {};
    return Partial_Folder_Path(folder) / Path_Of(Info_Folder) / Path_Of(name);
}

bool TqFile_Store::Create_Folder(std::u16string_view folder)
{
    const fs::path deleted = Folder_Path(folder, true);
    std::error_code error;
    // create_directories returns false when the folder already exists, so is_directory accepts a
    // folder that is already present.
    return !deleted.empty() && (fs::create_directories(deleted, error) || fs::is_directory(deleted, error));
}

bool TqFile_Store::Folder_Exists(std::u16string_view folder) const
{
    const fs::path path = Folder_Path(folder, false);
    std::error_code error;
    return !path.empty() && fs::is_directory(path, error);
}

bool TqFile_Store::Open(std::u16string_view folder, std::u16string_view name, bool dropped, TqOpen_File& file) const
{
    if (!Is_Safe_Name(name))
        return false;
    // The plain folder is searched first; the drop-box is tried only when dropped is requested and
    // the plain file does not open.
    return file.Open(File_Path(folder, name)) || (dropped && file.Open(Dropped_Path(folder) / Path_Of(name)));
}

bool TqFile_Store::List(std::u16string_view folder, bool deleted, bool dropped, std::u16string_view mask,
                        std::vector<TqStored_File>& files) const
{
    std::vector<fs::path> folders{Folder_Path(folder, deleted)};
    std::error_code error;
    if (folders[0].empty() || !fs::is_directory(folders[0], error))
        return false;
    if (dropped && !deleted)
        folders.push_back(Dropped_Path(folder));
    for (const fs::path& path : folders) {
        // The first entry is the plain or Deleted folder; the address comparison marks the others
        // as drop-box files. The vector is not resized inside the loop, so the addresses stay
        // valid.
        const bool dropped_ones = &path != &folders.front();
        for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
            const std::u16string name = Name_Of(it->path());
            // Dot names, symlinks, directories such as Deleted, and names that do not match the
            // mask are left out.
            if (name.empty() || name[0] == u'.' || it->is_symlink(error) || !it->is_regular_file(error) ||
                !Matches_Mask(name, mask))
                continue;
            files.push_back(
                TqStored_File{name, int64_t(it->file_size(error)), File_Time_UTC(it->path()), dropped_ones});
        }
        // A drop-box that has received nothing has no folder for it yet.
        if (error == std::errc::no_such_file_or_directory)
            error.clear();
    }
    // Sorted by UTF-16 code units, so drop-box and plain files come out interleaved.
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.Name < b.Name; });
    return !error;
}

fs::path TqFile_Store::Stage(std::u16string_view folder, std::string& problem)
{
    const fs::path partial = Partial_Folder_Path(folder);
    std::error_code error;
    // Uploads are staged only into a server folder that already exists.
    if (partial.empty() || !Folder_Exists(folder)) {
        problem = "no server folder \"" + Wide_To_Utf8(folder) + "\"";
        return {};
    }
    // If .partial cannot be made, mkstemp fails next and that failure is reported.
    fs::create_directories(partial, error);
    // A dot name: never a client's upload.
    std::string pattern = (partial / ".stage-XXXXXX").string();
    // mkstemp picks a unique name and creates the file; only its path is returned, for the caller
    // to write.
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        problem = "cannot make a staging file in " + partial.string();
        return {};
    }
    close(fd);
    return pattern;
}

bool TqFile_Store::Keep_Previous(std::u16string_view folder, std::u16string_view name, const fs::path& target,
                                 std::string& problem)
{
    std::error_code error;
    // Nothing is kept when versions are off or there is no current file to replace.
    if (deleted_versions_ <= 0 || !fs::exists(target, error))
        return true;
    // The previous version gets a second name in Deleted first, so that the file name never stops
    // existing: the rename that installs the new one replaces it in one step.
    const fs::path previous = Folder_Path(folder, true) / Path_Of(name);
    fs::create_directories(previous.parent_path(), error);
    // A stale copy under the same name is removed first, because create_hard_link fails when the
    // link name exists.
    fs::remove(previous, error);
    fs::create_hard_link(target, previous, error);
    // Where a hard link cannot be made, a full copy stands in for it.
    if (error)
        fs::copy_file(target, previous, fs::copy_options::overwrite_existing, error);
    if (error) {
        problem = "cannot keep the previous version: " + error.message();
        return false;
    }
    // Synced so that the kept version is on the disk before the rename replaces the current file.
    Sync_Path(previous.parent_path());
    return true;
}

void TqFile_Store::Prune_Deleted(std::u16string_view folder)
{
    std::vector<std::pair<fs::file_time_type, fs::path>> versions;
    std::error_code error;
    for (fs::directory_iterator it(Folder_Path(folder, true), error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error))
            versions.emplace_back(it->last_write_time(error), it->path());
    // Example: deleted_versions_ = 3 and 5 kept files; sorted oldest first, indices 0 and 1 are
    // removed.
    if (int(versions.size()) <= deleted_versions_)
        return;
    std::sort(versions.begin(), versions.end());
    for (size_t i = 0; i + size_t(deleted_versions_) < versions.size(); ++i)
        fs::remove(versions[i].second, error);
}

void TqFile_Store::Remember_Checksum(const fs::path& installed)
{
    TqOpen_File file;
    if (file.Open(installed))
        checksums_.Remember(file.Identity(), file.Compute_Checksum());
}

bool TqFile_Store::Install(std::u16string_view folder, std::u16string_view name, const fs::path& staged,
                           TDateTime time_utc, std::string& problem)
{
    const fs::path target = File_Path(folder, name);
    if (target.empty() || !Folder_Exists(folder)) {
        problem = "no such server folder";
        return false;
    }
    // The data is flushed before the rename, so the name never points to a file that is still only
    // in memory.
    if (!Sync_Path(staged)) {
        problem = "cannot flush " + staged.string() + " to the disk";
        return false;
    }
    // The time is set on the staged file, so the installed file carries the client's time from its
    // first moment under the name.
    if (time_utc > 0)
        Set_File_Write_Time_UTC(From_Os_Path(staged.string()), time_utc);
    if (!Keep_Previous(folder, name, target, problem))
        return false;
    std::error_code error;
    // The staged file lies inside the same server folder, so the rename replaces the target in one
    // step.
    fs::rename(staged, target, error);
    if (error) {
        problem = "cannot install the file: " + error.message();
        return false;
    }
    // The folder is synced so that the rename itself is on the disk; pruning and the checksum
    // follow the successful install.
    Sync_Path(target.parent_path());
    Prune_Deleted(folder);
    Remember_Checksum(target);
    return true;
}

bool TqFile_Store::Install_Dropped(std::u16string_view folder, std::u16string_view name, const fs::path& staged,
                                   TDateTime time_utc, std::u16string& stored_as, std::string& problem)
{
    const fs::path dropped = Dropped_Path(folder);
    std::error_code error;
    if (dropped.empty() || !Is_Safe_Name(name) || !Folder_Exists(folder)) {
        problem = "no such server folder";
        return false;
    }
    fs::create_directories(dropped, error);
    if (!Sync_Path(staged)) {
        problem = "cannot flush " + staged.string() + " to the disk";
        return false;
    }
    if (time_utc > 0)
        Set_File_Write_Time_UTC(From_Os_Path(staged.string()), time_utc);
    for (int n = 1; n <= Max_Drop_Names; ++n) {
        const std::u16string candidate = Numbered_File_Name(name, n);
        // A name already used in the plain folder is skipped, because Open looks there first and
        // would hide the dropped file.
        if (!Is_Safe_Name(candidate) || fs::exists(File_Path(folder, candidate), error))
            continue;
        // A link fails where the name exists, so nothing is ever replaced.
        if (link(staged.c_str(), (dropped / Path_Of(candidate)).c_str()) != 0) {
            // Another drop took this name between the check and the link; the next number is
            // tried.
            if (errno == EEXIST)
                continue;
            problem = "cannot store the file in the drop-box";
            return false;
        }
        // After the link the staged name is removed; the data stays in the drop-box under its new
        // name.
        fs::remove(staged, error);
        Sync_Path(dropped);
        stored_as = candidate;
        return true;
    }
    problem = "too many files named \"" + Wide_To_Utf8(name) + "\" in the drop-box";
    return false;
}

// Sums only the reservations held in this store for the folder; Reserve_Upload calls it under
// mutex_.
int64_t TqFile_Store::Reserved_Bytes(std::u16string_view folder) const
{
    int64_t bytes = 0;
    for (const auto& [key, reservation] : reserved_)
        if (Same_Text(reservation.folder, folder))
            bytes += reservation.bytes;
    return bytes;
}

bool TqFile_Store::Reserve_Upload(std::u16string_view folder, std::u16string_view name, int64_t bytes,
                                  const TqUpload_Limits& limits, std::string& problem)
{
    std::lock_guard lock(mutex_);
    const std::u16string key = Reservation_Key(folder, name);
    if (reserved_.count(key)) {
        problem = "another upload of this file is running";
        return false;
    }
    if (limits.Max_Upload > 0 && bytes > limits.Max_Upload) {
        // Shifting by 20 gives whole MB, e.g. 104857600 bytes becomes 100.
        problem = "the server folder takes files of up to " + std::to_string(limits.Max_Upload >> 20) + " MB";
        return false;
    }
    const int64_t others = Reserved_Bytes(folder);
    // Bytes already on the disk, plus uploads still running into the folder, plus this one, must
    // fit in the quota.
    if (limits.Quota > 0 && Folder_Bytes(Folder_Path(folder, false)) + others + bytes > limits.Quota) {
        problem = "the server folder's quota of " + std::to_string(limits.Quota >> 20) + " MB would be exceeded";
        return false;
    }
    // Every running upload on the disk holds its size, in whichever store: counted and checked in
    // one step, so that two stores cannot both take the last of the headroom.
    std::atomic<int64_t>& ledger = limits.All_Reserved ? *limits.All_Reserved : own_reserved_;
    // fetch_add returns the earlier total, so held includes this upload: 300 MB held plus 200 MB
    // asked gives 500 MB.
    const int64_t held = ledger.fetch_add(bytes) + bytes;
    if (Free_Bytes(root_) - held < limits.Free_Space_Reserve) {
        // The bytes are taken back so that a refused upload holds nothing.
        ledger.fetch_sub(bytes);
        problem = "the server's disk is too full";
        return false;
    }
    // The ledger's address is kept so that Release subtracts from the same ledger that was
    // charged.
    reserved_.emplace(key, Reservation{std::u16string(folder), bytes, &ledger});
    return true;
}

void TqFile_Store::Release(std::u16string_view folder, std::u16string_view name)
{
    std::lock_guard lock(mutex_);
    const auto found = reserved_.find(Reservation_Key(folder, name));
    // Releasing a name with no reservation does nothing, so a second Release is harmless.
    if (found == reserved_.end())
        return;
    found->second.ledger->fetch_sub(found->second.bytes);
    reserved_.erase(found);
}

int TqFile_Store::Remove_Expired_Partials(std::time_t older_than)
{
    int removed = 0;
    std::error_code error;
    for (fs::directory_iterator folder(root_, error), end; !error && folder != end; folder.increment(error)) {
        const std::u16string folder_name = Name_Of(folder->path());
        const fs::path partial = folder->path() / Path_Of(Partial_Folder);
        // Each area has its own error code, so a missing .info or .partial does not stop the scan
        // of other server folders.
        for (const fs::path& area : {partial, partial / Path_Of(Info_Folder)}) {
            std::error_code inner;
            for (fs::directory_iterator it(area, inner), stop; !inner && it != stop; it.increment(inner)) {
                struct stat info {};
                // lstat judges a symlink itself rather than its target; directories, including
                // .info, and entries not older than older_than are kept.
                if (lstat(it->path().c_str(), &info) != 0 || S_ISDIR(info.st_mode) || info.st_mtim.tv_sec >= older_than)
                    continue;
                std::lock_guard lock(mutex_);
                // A partial whose folder and name still hold a reservation belongs to a running
                // upload and is kept; staging files with dot names never match a reservation.
                if (reserved_.count(Reservation_Key(folder_name, Name_Of(it->path()))))
                    continue;
                removed += fs::remove(it->path(), inner) ? 1 : 0;
            }
        }
    }
    return removed;
}
