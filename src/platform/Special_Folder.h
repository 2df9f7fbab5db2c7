#pragma once
// The shell's known folders, by their CSIDL numbers: the shell's own on Windows, the XDG folders of the
// user on Linux (as noted below). Every folder returned ends with the platform's delimiter; an unknown
// number gives the empty text. Folders are not created.

#include <string>

enum TqCSIDL : int {
    CSIDL_DESKTOP = 0,
    CSIDL_PROGRAMS = 2,                 // ~/.local/share/applications/
    CSIDL_PERSONAL = 5,                 // documents
    CSIDL_STARTUP = 7,                  // ~/.config/autostart/
    CSIDL_STARTMENU = 11,               // ~/.local/share/applications/
    CSIDL_COMMON_PROGRAMS = 23,         // /usr/local/share/applications/
    CSIDL_LOCAL_APPDATA = 28,           // ~/.local/share/
    CSIDL_PROGRAM_FILES = 38,           // ~/.local/opt/
    CSIDL_PROGRAM_FILESX86 = 42         // ~/.local/opt/
};

std::u16string Special_Folder(int csidl);
// The user's home folder ($HOME when absolute, else the password database's).
std::u16string Home_Folder();
// The user's configuration folder: $XDG_CONFIG_HOME or ~/.config/.
std::u16string Config_Folder();
std::u16string Documents_Folder();
// The user's download folder: XDG_DOWNLOAD_DIR of user-dirs.dirs, else ~/Downloads/.
std::u16string Downloads_Folder();
std::u16string Local_AppData_Folder();
