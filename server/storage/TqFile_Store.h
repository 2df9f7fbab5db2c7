#pragma once
// The server folders of files of one database folder: files/<server folder>/<file>, each server
// folder with
//   Deleted/         previous versions of replaced files (the newest few are kept),
//   .partial/        uploads that grow until complete and verified (their sources' facts in
//                    .partial/.info/), and the staging files of administrative installs,
//   .dropped/        what customers dropped into a drop-box, which only staff see.
// Names from the wire are used only when they are plain names (Is_Safe_Name), which never start
// with a dot, so no client name reaches the hidden sub-folders.
//
// Safe from any thread: a name being uploaded is reserved until its upload has ended, so two
// uploads of one file never mix, and the reservations count against the folder's quota.

#include "platform/Types.h"
#include "server/storage/TqChecksum_Cache.h"
#include "server/storage/TqOpen_File.h"

#include <ctime>
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct TqStored_File {
    std::u16string Name;
    int64_t Size = 0;
    TDateTime Time_UTC = 0;
    // A customer dropped it into a drop-box.
    bool Dropped = false;
};

// What an upload must leave room for.
struct TqUpload_Limits {
    // The server folder's quota in bytes (everything under it counts); 0 for none.
    int64_t Quota = 0;
    // Free disk that must remain.
    int64_t Free_Space_Reserve = 0;
    // The largest upload; 0 for any size.
    int64_t Max_Upload = 0;
    // The bytes every running upload on this disk holds, across stores; the store's own count
    // when none is given.
    std::atomic<int64_t>* All_Reserved = nullptr;
};

class TqFile_Store {
public:
    static constexpr std::u16string_view Deleted_Folder = u"Deleted";
    static constexpr int Default_Deleted_Versions = 20;

    explicit TqFile_Store(std::filesystem::path files_root, int deleted_versions = Default_Deleted_Versions);

    // A plain name: not empty, at most 200 characters, unchanged by Safe_File_Name (no path
    // delimiter, no drive colon, no control character or wildcard), no "..", not starting with a
    // dot, and not "Deleted".
    static bool Is_Safe_Name(std::u16string_view name);

    const std::filesystem::path& Root() const { return root_; }
    // Creates the server folder with its "Deleted" sub-folder; false for an unsafe name.
    bool Create_Folder(std::u16string_view folder);
    bool Folder_Exists(std::u16string_view folder) const;
    // Paths; empty for unsafe names.
    std::filesystem::path Folder_Path(std::u16string_view folder, bool deleted) const;
    std::filesystem::path File_Path(std::u16string_view folder, std::u16string_view name) const;
    std::filesystem::path Partial_Path(std::u16string_view folder, std::u16string_view name) const;
    std::filesystem::path Partial_Info_Path(std::u16string_view folder, std::u16string_view name) const;

    // Opens a file to serve; with `dropped`, a file customers dropped is found too.
    bool Open(std::u16string_view folder, std::u16string_view name, bool dropped, TqOpen_File& file) const;
    // The file's checksum, computed once per version.
    uint16_t Checksum(const TqOpen_File& file) { return checksums_.Checksum(file); }
    // The files (not folders, not hidden ones) whose names match the mask, sorted by name; with
    // `dropped`, the dropped files are listed among them.
    bool List(std::u16string_view folder, bool deleted, bool dropped, std::u16string_view mask,
              std::vector<TqStored_File>& files) const;

    // A new empty file of its own in the folder's staging area, for an install to fill; empty with a
    // problem when it cannot be made.
    std::filesystem::path Stage(std::u16string_view folder, std::string& problem);
    // Makes the complete file at `staged` the server file in one step (readers see the old or the new
    // file, never none): its data is flushed, the previous version is kept in Deleted, the staged
    // file's time is set and it is renamed over the old one, and the folders are synced. False with
    // a problem.
    bool Install(std::u16string_view folder, std::u16string_view name, const std::filesystem::path& staged,
                 TDateTime time_utc, std::string& problem);
    // A customer's file into a drop-box: never replaces anything. It keeps its name when that is
    // free among the staff's and the dropped files, else gets "name (2).ext" and so on.
    bool Install_Dropped(std::u16string_view folder, std::u16string_view name, const std::filesystem::path& staged,
                         TDateTime time_utc, std::u16string& stored_as, std::string& problem);

    // Reserves a name for one upload of `bytes` bytes, when no other upload of it runs and the
    // upload fits the limits; false with a problem otherwise. Release when the upload has ended.
    bool Reserve_Upload(std::u16string_view folder, std::u16string_view name, int64_t bytes,
                        const TqUpload_Limits& limits, std::string& problem);
    void Release(std::u16string_view folder, std::u16string_view name);

    // Removes what unfinished uploads and installs left that was last written before `older_than`
    // (Unix seconds), except what a running upload holds; gives how many files went.
    int Remove_Expired_Partials(std::time_t older_than);

private:
    struct Reservation {
        std::u16string folder;
        int64_t bytes = 0;
        std::atomic<int64_t>* ledger = nullptr;
    };

    std::filesystem::path Dropped_Path(std::u16string_view folder) const;
    std::filesystem::path Partial_Folder_Path(std::u16string_view folder) const;
    bool Keep_Previous(std::u16string_view folder, std::u16string_view name, const std::filesystem::path& target,
                       std::string& problem);
    void Prune_Deleted(std::u16string_view folder);
    void Remember_Checksum(const std::filesystem::path& installed);
    // With mutex_ held.
    int64_t Reserved_Bytes(std::u16string_view folder) const;

    std::filesystem::path root_;
    int deleted_versions_;
    TqChecksum_Cache checksums_;
    mutable std::mutex mutex_;
    std::map<std::u16string, Reservation> reserved_;
    std::atomic<int64_t> own_reserved_{0};
};

// Whether a client's copy, described by its size (the low 32 bits suffice), its time and its
// checksum, is the server's file: same size, times within two seconds, same checksum.
bool Copy_Is_Current(uint32_t size_low, double time_utc, uint16_t checksum, TqFile_Store& store,
                     const TqOpen_File& file);
// Last-write time of a file as a UTC date-time, 0 when it cannot be read.
TDateTime File_Time_UTC(const std::filesystem::path& path);
// Flushes a file's data, or a folder's entries (after renames in it), to the disk.
bool Sync_Path(const std::filesystem::path& path);
// Bytes of the regular files under a folder, however deep.
int64_t Folder_Bytes(const std::filesystem::path& folder);
