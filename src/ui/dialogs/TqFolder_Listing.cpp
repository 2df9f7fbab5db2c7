/*
 * Lists a folder's entries: subfolders always, and files only when asked for and their extension
 * is wanted. Folders come before files, each group sorted by name, with ".." in front except at
 * the root. An error while opening or reading the folder returns false with the list left empty.
 */
#include "ui/dialogs/TqFolder_Listing.h"

#include "platform/Paths.h"
#include "platform/Text.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

bool Extension_Wanted(std::u16string_view name, std::u16string_view extensions)
{
    // An empty list or "*" lets every file through.
    if (extensions.empty() || extensions == u"*")
        return true;
    const std::u16string extension = File_Extension(name);
    // The lowered list is wrapped in commas so that only whole items match: "jpg,png" matches
    // "png" but not "pn". A name without an extension never matches.
    const std::u16string wanted = u"," + Lower_Text(extensions) + u",";
    return !extension.empty() && wanted.find(u"," + extension + u",") != std::u16string::npos;
}

bool By_Name(const TqFolder_Entry& a, const TqFolder_Entry& b)
{
    // Folders sort before files, and names compare by code unit, so upper and lower case differ.
    return a.Folder != b.Folder ? a.Folder : a.Name < b.Name;
}

}  // namespace

bool List_Folder(std::u16string_view folder, std::u16string_view extensions, bool with_files,
                 std::vector<TqFolder_Entry>& entries)
{
    entries.clear();
    std::error_code error;
    const fs::path path(Os_Path(folder));
    fs::directory_iterator it(path, fs::directory_options::none, error);
    if (error)
        return false;
    std::vector<TqFolder_Entry> found;
    // Reading stops once Folder_Listing_Limit entries have been kept.
    for (; it != fs::directory_iterator() && found.size() < Folder_Listing_Limit; it.increment(error)) {
        if (error)
            return false;
        std::error_code kind_error;
        const bool link = it->is_symlink(kind_error);
        // A symbolic link never counts as a folder, and an entry whose kind cannot be read counts
        // as a file.
        const bool directory = !link && it->is_directory(kind_error) && !kind_error;
        TqFolder_Entry entry{From_Os_Path(it->path().filename().string()), directory};
        if (entry.Folder || (with_files && Extension_Wanted(entry.Name, extensions)))
            found.push_back(std::move(entry));
    }
    if (error)
        return false;
    std::sort(found.begin(), found.end(), By_Name);
    // ".." is left out only when the normalised path is its own root.
    if (path.lexically_normal() != path.root_path())
        entries.push_back({u"..", true});
    entries.insert(entries.end(), found.begin(), found.end());
    return true;
}
