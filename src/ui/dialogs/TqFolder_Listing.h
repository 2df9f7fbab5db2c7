#pragma once
// The entries the framework's folder and file dialog offers for one folder: ".." to go up (except at the
// root), the sub-folders, then the files whose extension is wanted, each group sorted by name. The folder
// is read without following symbolic links (a link is listed as a file and never entered) and at most
// Folder_Listing_Limit entries are kept, so a huge or hostile folder cannot exhaust memory.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

inline constexpr size_t Folder_Listing_Limit = 2000;

struct TqFolder_Entry {
    std::u16string Name;
    bool Folder = false;
};

// extensions: comma-separated ("txt,csv"), empty or "*" for all files; with_files false lists folders only.
// False (and no entries) when the folder cannot be read.
bool List_Folder(std::u16string_view folder, std::u16string_view extensions, bool with_files,
                 std::vector<TqFolder_Entry>& entries);
