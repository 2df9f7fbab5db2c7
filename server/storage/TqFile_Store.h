#pragma once
// The server folders of files of one database folder: files/<server folder>/<file>, each server
// folder with a "Deleted" sub-folder that keeps the previous version of every replaced file, and a
// hidden ".partial" sub-folder where uploads grow until they are complete and verified.
//
// Names from the wire are used only when they are plain names (Is_Safe_Name). Safe from any thread:
// a name being uploaded is reserved, so two uploads of one file never mix.

#include "platform/Types.h"

#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct TqStored_File {
    std::u16string Name;
    int64_t Size = 0;
    TDateTime Time_UTC = 0;
};

class TqFile_Store {
public:
    static constexpr std::u16string_view Deleted_Folder = u"Deleted";

    explicit TqFile_Store(std::filesystem::path files_root);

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

    bool Find(std::u16string_view folder, std::u16string_view name, TqStored_File& file) const;
    // The files (not folders, not hidden ones) whose names match the mask, sorted by name.
    bool List(std::u16string_view folder, bool deleted, std::u16string_view mask,
              std::vector<TqStored_File>& files) const;

    // Makes the complete file at `staged` the server file in one step (readers see the old or the new
    // file, never none): the previous version is kept in Deleted, the staged file's time is set and
    // it is renamed over the old one, and the folders are synced. False with a problem.
    bool Install(std::u16string_view folder, std::u16string_view name, const std::filesystem::path& staged,
                 TDateTime time_utc, std::string& problem);

    // Reserves a name for one upload at a time; false when another upload of it runs.
    bool Reserve(std::u16string_view folder, std::u16string_view name);
    void Release(std::u16string_view folder, std::u16string_view name);

private:
    std::filesystem::path root_;
    std::mutex mutex_;
    std::set<std::u16string> reserved_;
};

// Whether a client's copy, described by its size (the low 32 bits suffice), its time and its
// checksum, is the server's file: same size, times within two seconds, same checksum.
bool Copy_Is_Current(uint32_t size_low, double time_utc, uint16_t checksum, const TqStored_File& file,
                     const std::filesystem::path& path);
// The wire checksum of a whole file (0xFFFF when it cannot be read).
uint16_t File_Checksum(const std::filesystem::path& path);
// Last-write time of a file as a UTC date-time, 0 when it cannot be read.
TDateTime File_Time_UTC(const std::filesystem::path& path);
// Flushes a folder's entries to the disk (after renames in it).
bool Sync_Folder(const std::filesystem::path& folder);
