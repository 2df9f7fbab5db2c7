/*
 * Walks a folder tree with std::filesystem and reports each entry whose name matches the mask to
 * OnFoundFile, with its size, UTC write time and attribute letters. Execute fills in the default
 * folder and starts Search_Folder. Search_Folder reports a folder's matching entries first, then
 * descends into its subfolders. One stop flag is passed down the whole recursion, so any handler
 * can end the entire walk.
 */
#include "platform/TqFileSearch.h"

#include "platform/Date_Time.h"
#include "platform/Files.h"
#include "platform/Fs_Path.h"
#include "platform/Paths.h"

#include <chrono>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool Is_Dot_Name(const std::u16string& name)
{
    // Directory iteration does not yield these names, but the check also keeps Attribute_Text's
    // name[0] from reading an empty name.
    return name.empty() || name == u"." || name == u"..";
}

std::u16string Name_Of(const fs::directory_entry& entry)
{
    return From_Fs_Path(entry.path().filename());
}

TDateTime Write_Time_Of(const fs::directory_entry& entry)
{
    std::error_code error;
    // A write time that cannot be read gives 0 rather than failing the search.
    fs::file_time_type written = entry.last_write_time(error);
    if (error)
        return 0;
    // The file clock is converted to the system clock, so the seconds count from the Unix epoch.
    auto system_time = std::chrono::file_clock::to_sys(written);
    double seconds = std::chrono::duration<double>(system_time.time_since_epoch()).count();
    return Unix_To_Date_Time(seconds);
}

std::u16string Attribute_Text(const fs::directory_entry& entry, const std::u16string& name)
{
    std::error_code error;
    fs::file_status status = entry.status(error);
    std::u16string attr;
    // Read-only means the owner lacks write permission. A status error gives neither R nor S.
    if (!error && (status.permissions() & fs::perms::owner_write) == fs::perms::none)
        attr += u"R";
    // There is no archive flag here.
    if (name[0] == u'.')
        attr += u"H";
    // Anything that is neither a regular file nor a folder, such as a device, socket or pipe,
    // counts as system.
    if (!error && !fs::is_regular_file(status) && !fs::is_directory(status))
        attr += u"S";
    return attr;
}

// The entries of a folder; an unreadable folder has none.
std::vector<fs::directory_entry> List_Folder(const std::u16string& folder)
{
    std::vector<fs::directory_entry> entries;
    std::error_code error;
    fs::directory_iterator it(Fs_Path(folder), error);
    // Iteration stops at the first error and keeps the entries already read.
    for (; !error && it != fs::directory_iterator(); it.increment(error))
        entries.push_back(*it);
    return entries;
}

}  // namespace

TqFileSearch::TqFileSearch(TComponent* owner) : TComponent(owner)
{
}

bool TqFileSearch::Execute()
{
    if (!OnFoundFile)
        return false;
    if (SearchPath.empty())
        SearchPath = Program_Folder();
    if (!Folder_Exists(SearchPath))
        return false;
    bool stop = false;
    Search_Folder(SearchPath, stop);
    return !stop;
}

void TqFileSearch::Search_Folder(const std::u16string& path, bool& stop)
{
    std::u16string folder = Add_Backslash(path);
    std::vector<fs::directory_entry> entries = List_Folder(folder);
    for (const fs::directory_entry& entry : entries) {
        std::u16string name = Name_Of(entry);
        // The mask filters only the reports; the second loop enters every subfolder, whether its
        // name matches or not.
        if (Is_Dot_Name(name) || !Matches_Mask(name, SearchMask))
            continue;
        std::error_code error;
        bool directory = entry.is_directory(error);
        int64_t size = directory ? 0 : int64_t(entry.file_size(error));
        if (error)
            size = 0;
        try {
            // A throwing handler is ignored and the search goes on.
            OnFoundFile(folder, name, size, Write_Time_Of(entry), directory, Attribute_Text(entry, name), stop);
        } catch (...) {
        }
        if (stop)
            return;
    }
    if (!AllFolders)
        return;
    for (const fs::directory_entry& entry : entries) {
        std::error_code error;
        std::u16string name = Name_Of(entry);
        if (Is_Dot_Name(name) || entry.is_symlink(error) || !entry.is_directory(error))
            continue;
        Search_Folder(folder + name, stop);
        if (stop)
            return;
    }
}
