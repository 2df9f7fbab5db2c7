/*
 * Builds open, save and folder-picker requests from the caller's arguments, hands them to a dialog
 * host and writes the answer back to the caller. Current_Host picks the host on every call: one
 * installed through Set_File_Dialog_Host under host_mutex, else the desktop one. Start folders
 * come from the caller or from a folder remembered in the registry, and each confirmed choice
 * updates that value, so the next dialog opens where the last one ended. Each operation turns
 * exceptions into false, and the caller's output is written only on success.
 */
#include "platform/File_Dialogs.h"

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "platform/Translation.h"
#include "platform/os/Desktop_Dialogs.h"
#include "platform/os/Processes.h"

#include <atomic>
#include <mutex>

namespace {

constexpr std::u16string_view Key = u"Software\\ORV Software";
constexpr std::u16string_view File_Value = u"LastSelectFileDir";
constexpr std::u16string_view Folder_Value = u"LastSelectFolderDir";
// Limit on the translated caption; Browse_For_Folder cuts longer captions to this many characters.
constexpr size_t Caption_Limit = 99;
// Browse_For_Folder looks for a desktop window with this title and refuses to open a picker while
// one exists.
constexpr std::u16string_view Picker_Title = u"Browse for Folder";

std::mutex host_mutex;
std::shared_ptr<TqFile_Dialog_Host> installed_host;
// Set while Browse_For_Folder runs, so a second call in this process, from another thread or
// re-entered, returns false at once.
std::atomic<bool> picker_open{false};

// An installed host, else the desktop's dialogs (with their own fallbacks), chosen afresh each time so
// that a dialog program installed or a display opened later is used.
std::shared_ptr<TqFile_Dialog_Host> Current_Host()
{
    {
        // The lock covers only the copy of the pointer. The host then runs unlocked, and the
        // copied shared_ptr keeps it alive even if Set_File_Dialog_Host replaces it meanwhile.
        std::lock_guard<std::mutex> lock(host_mutex);
        if (installed_host)
            return installed_host;
    }
    return Desktop_Dialog_Host();
}

// The given folder, else the remembered one when it still exists.
std::u16string Start_Folder(std::u16string_view folder, std::u16string_view value_name)
{
    if (!folder.empty())
        return std::u16string(folder);
    // A remembered folder that no longer exists is dropped, and an empty result means no start
    // folder.
    std::u16string remembered = Registry_Read_String(Key, value_name);
    return !remembered.empty() && Folder_Exists(remembered) ? remembered : std::u16string();
}

void Remember_Folder_Of(std::u16string_view file)
{
    // A file name with no folder part leaves the remembered folder as it was.
    std::u16string folder = Folder_Of(file);
    if (!folder.empty())
        Registry_Write_String(Key, File_Value, folder);
}

std::u16string Open_Filter(std::u16string_view extensions)
{
    // Example: "txt, csv" gives "All|*.txt;*.csv". Each comma becomes ";*.", the space is skipped
    // by the loop below, and the letters are copied.
    std::u16string trimmed = Trim_Below(extensions, 33);
    if (trimmed.empty() || trimmed == u"*")
        return u"All Files|*.*";
    std::u16string filter = u"All|*.";
    for (char16_t c : trimmed) {
        if (c == u',')
            filter.append(u";*.");
        else if (c > u' ')
            filter.push_back(c);
    }
    return filter;
}

}  // namespace

void Set_File_Dialog_Host(std::shared_ptr<TqFile_Dialog_Host> host)
{
    std::lock_guard<std::mutex> lock(host_mutex);
    installed_host = std::move(host);
}

bool Open_File_Dialog(std::u16string_view title, std::u16string_view extensions, std::u16string_view folder,
                      bool multiple, std::u16string& result, bool show_hidden)
{
    try {
        TqOpen_File_Request request{std::u16string(title), Open_Filter(extensions), Start_Folder(folder, File_Value),
                                    multiple, show_hidden};
        std::vector<std::u16string> files;
        // An empty list counts as a cancel even when the host returned true.
        if (!Current_Host()->Open_File(request, files) || files.empty())
            return false;
        result.clear();
        // With several files each becomes one line of result, but only the first one's folder is
        // remembered.
        for (const std::u16string& file : files)
            Add_Line(file, result);
        Remember_Folder_Of(files.front());
        return true;
    } catch (...) {
        return false;
    }
}

bool Save_File_Dialog(std::u16string_view title, std::u16string_view extension, std::u16string_view folder,
                      std::u16string& file_name, bool show_hidden)
{
    // Checked before any dialog, so a one-letter extension such as "c" is refused too.
    if (extension.size() < 2 || extension == u"*")
        return false;
    try {
        // Leading dots are stripped after the name is made safe and lower case: ".TXT" becomes
        // "txt". Text made only of dots ends up empty and is refused.
        std::u16string safe = Lower_Text(Safe_File_Name(extension));
        while (!safe.empty() && safe.front() == u'.')
            safe.erase(0, 1);
        if (safe.empty())
            return false;
        TqSave_File_Request request;
        request.Title = title;
        request.Filter = Upper_Text(safe) + u" Files|*." + safe;
        request.Extension = safe;
        request.Folder = Start_Folder(folder, File_Value);
        // The caller's current file_name proposes the name, with the safe extension appended.
        request.File_Name = Safe_File_Name(File_Name_Of(file_name, false)) + u"." + safe;
        request.Show_Hidden = show_hidden;
        std::u16string chosen;
        if (!Current_Host()->Save_File(request, chosen) || chosen.empty())
            return false;
        // A name the user typed without this extension gets it: "report" becomes "report.txt". The
        // returned name always ends in it.
        if (File_Extension(chosen) != safe)
            chosen += u"." + safe;
        Remember_Folder_Of(chosen);
        file_name = chosen;
        return true;
    } catch (...) {
        return false;
    }
}

bool Browse_For_Folder(std::u16string& folder, std::u16string_view caption, const void* owner)
{
    // One picker at a time, in this program and on the desktop.
    bool expected = false;
    // The window check comes first. The flag is claimed only when no picker window is found, and
    // once claimed it is released below on every path.
    if (Find_Window_By_Title(Picker_Title, false) != 0 || !picker_open.compare_exchange_strong(expected, true))
        return false;
    bool picked = false;
    try {
        // A caller's folder that does not exist is replaced by the remembered one, which, unlike
        // in Start_Folder, is not checked for existence here.
        std::u16string start = Folder_Exists(folder) ? folder : std::u16string();
        if (start.empty())
            start = Registry_Read_String(Key, Folder_Value);
        std::u16string title = Translate_Text(caption).substr(0, Caption_Limit);
        std::u16string chosen = start;
        picked = Current_Host()->Pick_Folder(chosen, title, owner) && !chosen.empty();
        if (picked) {
            // The stored value carries the same trailing delimiter as the caller's result.
            folder = Add_Backslash(chosen);
            Registry_Write_String(Key, Folder_Value, folder);
        }
    } catch (...) {
        picked = false;
    }
    // Reached after success, cancel and exception alike, so a later call can open a picker.
    picker_open.store(false);
    return picked;
}

bool Pick_Folder(std::u16string& folder, std::u16string_view caption, const void* owner)
{
    return Browse_For_Folder(folder, caption, owner);
}

bool Choose_Color(TColor& colour)
{
    try {
        // The host works on a copy, so colour changes only when the user confirms.
        TColor chosen = colour;
        if (!Current_Host()->Choose_Color(chosen))
            return false;
        colour = chosen;
        return true;
    } catch (...) {
        return false;
    }
}
