#pragma once
// The framework's own file, folder and colour dialogs, which the desktop uses when neither zenity nor
// kdialog is installed: the folder picker for folders, opening one or several files and saving a file,
// and the colour dialog. Each is shown on the main thread; a worker's request waits there.

#include "platform/File_Dialogs.h"

#include <string>

class TqFramework_File_Dialogs final : public TqFile_Dialog_Host {
public:
    bool Open_File(const TqOpen_File_Request& request, std::vector<std::u16string>& files) override;
    bool Save_File(const TqSave_File_Request& request, std::u16string& file) override;
    bool Pick_Folder(std::u16string& folder, std::u16string_view caption, const void* owner) override;
    bool Choose_Color(TColor& colour) override;
};

// The extensions of a filter's patterns, comma-separated: "All|*.txt;*.CSV" gives "txt,csv"; empty
// when any pattern takes every file.
std::u16string Filter_Extensions(std::u16string_view filter);

// Makes the desktop fall back on these dialogs (On), or on the log (not On).
void Install_Framework_File_Dialogs(bool On);
