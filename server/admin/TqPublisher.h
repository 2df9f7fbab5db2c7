#pragma once
// Publishing an application in the catalog: its two packages (compressed bundles "<name>.zip" of
// the application's files and "<name>_Inst.zip" of the installation extras) are stored in the
// supervisor's "Application Updates" folder, and its catalog row and shortcut rows are written in
// one transaction. A package holds the plain files of one folder (bundles have no sub-folders);
// without extras, "<name>_Inst.zip" holds a short installation note, since the installer fetches both.
// Beside them goes "<name>.manifest", signed with the maker's key (--key FILE, or the data folder's
// own key of the demo), which the installer checks; --unsigned publishes without one.

#include "platform/Types.h"

#include <string>
#include <vector>

struct TqShortcut_Entry {
    std::u16string Title;
    std::u16string Target;
    std::u16string Parameters;
};

struct TqPublish_Options {
    std::u16string Name;
    int Category = 0;
    std::string From;
    std::string Inst;
    std::vector<TqShortcut_Entry> Shortcuts;
    std::vector<std::u16string> Kill;
    std::vector<std::u16string> Run;
    std::u16string About;
    std::u16string Password;
    Extended Version = 1;
    std::string Key_File;  // empty: Default_Signing_Key of the data folder
    bool Unsigned = false;
};

// False with a problem when an option does not fit the catalog or a file cannot be packed.
bool Publish_Application(const std::string& dir, const TqPublish_Options& options, std::string& problem);

// orv-server publish DIR --name APP --category N --from FOLDER [--inst FOLDER]
//   [--shortcut TITLE=TARGET[,ARGS]]... [--kill TEXT]... [--run COMMAND]... [--about TEXT]
//   [--password PW] [--version X] [--key KEYFILE | --unsigned]
int Admin_Publish(const std::vector<std::string>& args);
