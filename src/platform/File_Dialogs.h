#pragma once
// File, folder and colour dialogs that remember the last folder in the registry (values
// "LastSelectFileDir" and "LastSelectFolderDir" under "Software\ORV Software"). The operations build
// the request and remember the answer; a host shows the dialog. Without an installed host the desktop's
// dialogs are used (the shell's on Windows; zenity or kdialog, else the framework's own, on Linux: see
// os/Desktop_Dialogs.h).

#include "platform/Types.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct TqOpen_File_Request {
    std::u16string Title;
    std::u16string Filter;        // "All Files|*.*" or "All|*.txt;*.csv"
    std::u16string Folder;        // start folder, may be empty
    bool Multiple = false;
    bool Show_Hidden = false;
};

struct TqSave_File_Request {
    std::u16string Title;
    std::u16string Filter;        // "TXT Files|*.txt"
    std::u16string Extension;     // safe, lower case, without the dot
    std::u16string Folder;        // start folder, may be empty
    std::u16string File_Name;     // proposed name
    bool Show_Hidden = false;
    bool Confirm_Overwrite = true;  // ask before a file that exists is replaced
};

class TqFile_Dialog_Host {
public:
    virtual ~TqFile_Dialog_Host() = default;
    // Each runs on the main thread and returns true when the user confirmed.
    virtual bool Open_File(const TqOpen_File_Request& request, std::vector<std::u16string>& files) = 0;
    virtual bool Save_File(const TqSave_File_Request& request, std::u16string& file) = 0;
    // folder: the start folder in, the chosen folder out.
    virtual bool Pick_Folder(std::u16string& folder, std::u16string_view caption, const void* owner) = 0;
    virtual bool Choose_Color(TColor& colour) = 0;
};

// Installs a host that replaces every other (tests, special programs); nullptr restores the default.
void Set_File_Dialog_Host(std::shared_ptr<TqFile_Dialog_Host> host);

// extensions: comma-separated ("txt,csv"), empty or "*" for all files. result: the chosen file, or all
// chosen files as lines.
bool Open_File_Dialog(std::u16string_view title, std::u16string_view extensions, std::u16string_view folder,
                      bool multiple, std::u16string& result, bool show_hidden = false);
// Nothing is shown (false) for an extension that is empty, "*" or shorter than 2 characters.
bool Save_File_Dialog(std::u16string_view title, std::u16string_view extension, std::u16string_view folder,
                      std::u16string& file_name, bool show_hidden = false);
// One picker at a time; the chosen folder ends with the delimiter and is remembered.
bool Browse_For_Folder(std::u16string& folder, std::u16string_view caption, const void* owner = nullptr);
bool Pick_Folder(std::u16string& folder, std::u16string_view caption, const void* owner = nullptr);
bool Choose_Color(TColor& colour);
