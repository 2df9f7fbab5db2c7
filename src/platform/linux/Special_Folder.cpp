/*
 * Maps Windows-style CSIDL folder codes and a few named folders onto Linux locations built from
 * $HOME (or the password database), the XDG base variables and the user-dirs.dirs file. Home
 * underlies everything: Base_Folder and User_Folder fall back to the home plus a fixed relative
 * folder when no usable XDG value exists. Paths come back ending in a slash, and an empty string
 * means no folder was found. The public functions convert the result with From_Os_Path.
 */
#include "platform/Special_Folder.h"

#include "platform/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Appends a slash unless the path is empty or already ends in one, so callers can join names such
// as "autostart/" directly.
std::string With_Slash(std::string path)
{
    if (!path.empty() && path.back() != '/')
        path.push_back('/');
    return path;
}

std::string Home()
{
    const char* home = std::getenv("HOME");
    // Only an absolute $HOME is accepted; an empty or relative one falls through to the account's
    // entry in the password database.
    if (home && home[0] == '/')
        return With_Slash(home);
    passwd* entry = getpwuid(getuid());
    // Empty when neither source gives a home, and callers treat that as no folder.
    return entry && entry->pw_dir ? With_Slash(entry->pw_dir) : std::string();
}

// An XDG base folder from its variable (only absolute values count), else home + fallback.
std::string Base_Folder(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    if (value && value[0] == '/')
        return With_Slash(value);
    std::string home = Home();
    // For example, with XDG_DATA_HOME unset and HOME=/home/u, the arguments ("XDG_DATA_HOME",
    // ".local/share/") give /home/u/.local/share/.
    return home.empty() ? std::string() : home + fallback;
}

// A folder named in user-dirs.dirs (XDG_DESKTOP_DIR="$HOME/Desktop"), else home + fallback.
std::string User_Folder(const std::string& key, const char* fallback)
{
    std::string home = Home();
    if (home.empty())
        return {};
    // The file sits in the config base folder, e.g. /home/u/.config/user-dirs.dirs; if it cannot
    // be opened, the first getline fails and the fallback is returned.
    std::ifstream in(Base_Folder("XDG_CONFIG_HOME", ".config/") + "user-dirs.dirs");
    std::string line;
    const std::string prefix = key + "=\"";
    while (std::getline(in, line)) {
        // Skips lines that do not start with KEY=" or do not end in a quote; the size check keeps
        // the opening quote from also counting as the closing one.
        if (line.compare(0, prefix.size(), prefix) != 0 || line.size() < prefix.size() + 1 || line.back() != '"')
            continue;
        // Takes the text between the quotes: XDG_DESKTOP_DIR="$HOME/Desktop" gives $HOME/Desktop.
        std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
        // A leading $HOME is replaced by the home found above, which already ends in a slash, so
        // $HOME/Desktop becomes /home/u/Desktop; no other variable is expanded.
        if (value.compare(0, 6, "$HOME/") == 0)
            value = home + value.substr(6);
        else if (value == "$HOME")
            value = home;
        // A value that is still not absolute is ignored and the search goes on with later lines.
        if (!value.empty() && value[0] == '/')
            return With_Slash(value);
    }
    return home + fallback;
}

std::string Folder_For(int csidl)
{
    // Codes not listed here give an empty string.
    switch (csidl) {
    case CSIDL_DESKTOP: return User_Folder("XDG_DESKTOP_DIR", "Desktop/");
    case CSIDL_PERSONAL: return User_Folder("XDG_DOCUMENTS_DIR", "Documents/");
    case CSIDL_PROGRAMS:
    // Both program menus map to the same per-user applications folder.
    case CSIDL_STARTMENU: return Base_Folder("XDG_DATA_HOME", ".local/share/") + "applications/";
    case CSIDL_STARTUP: return Base_Folder("XDG_CONFIG_HOME", ".config/") + "autostart/";
    case CSIDL_COMMON_PROGRAMS: return "/usr/local/share/applications/";
    case CSIDL_LOCAL_APPDATA: return Base_Folder("XDG_DATA_HOME", ".local/share/");
    case CSIDL_PROGRAM_FILES:
    case CSIDL_PROGRAM_FILESX86: {
        std::string home = Home();
        return home.empty() ? std::string() : home + ".local/opt/";
    }
    default: return {};
    }
}

}  // namespace

std::u16string Special_Folder(int csidl)
{
    std::string folder = Folder_For(csidl);
    // Results are empty or absolute, so a one-character result can only be "/"; both that and an
    // empty result give an empty string.
    return folder.size() > 1 ? From_Os_Path(folder) : std::u16string();
}

// Unlike Special_Folder, the home is passed on without a length check, so a home of / is returned
// as it is.
std::u16string Home_Folder() { return From_Os_Path(Home()); }

std::u16string Config_Folder() { return From_Os_Path(Base_Folder("XDG_CONFIG_HOME", ".config/")); }

std::u16string Documents_Folder() { return Special_Folder(CSIDL_PERSONAL); }

// Downloads has no CSIDL code here and is read from user-dirs.dirs directly.
std::u16string Downloads_Folder() { return From_Os_Path(User_Folder("XDG_DOWNLOAD_DIR", "Downloads/")); }

std::u16string Local_AppData_Folder() { return Special_Folder(CSIDL_LOCAL_APPDATA); }
