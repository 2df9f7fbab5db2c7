/*
 * Resolves the shell's special folders to UTF-16 paths ending in a backslash, or to an empty
 * string when a folder cannot be had. Requests by CSIDL pass an allow list before reaching the
 * shell. The home and downloads folders come through the known-folder interface instead.
 */
#include "platform/Special_Folder.h"

#include "platform/Paths.h"
#include "platform/windows/Wide_Path.h"

#include <windows.h>
#include <shlobj.h>

#include <initializer_list>

namespace {

// The shell's folder with a trailing backslash; empty when it has none. Folders are not created.
std::u16string Shell_Folder(int csidl)
{
    wchar_t path[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, csidl | CSIDL_FLAG_DONT_VERIFY, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK ||
        path[0] == L'\0')
        return {};
    return Add_Backslash(From_Wide(path));
}

// The shell allocates the returned path, so CoTaskMemFree runs on every way out, the failing ones
// included.
std::u16string Known_Folder(REFKNOWNFOLDERID id)
{
    PWSTR path = nullptr;
    std::u16string folder;
    if (SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path) == S_OK && path && path[0] != L'\0')
        folder = Add_Backslash(From_Wide(path));
    CoTaskMemFree(path);
    return folder;
}

}  // namespace

std::u16string Special_Folder(int csidl)
{
    // Only these values are answered; any other, CSIDL_APPDATA among them, yields an empty string.
    for (int known : {CSIDL_DESKTOP, CSIDL_PROGRAMS, CSIDL_PERSONAL, CSIDL_STARTUP, CSIDL_STARTMENU,
                      CSIDL_COMMON_PROGRAMS, CSIDL_LOCAL_APPDATA, CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILESX86})
        if (known == csidl)
            return Shell_Folder(csidl);
    return {};
}

std::u16string Home_Folder() { return Known_Folder(FOLDERID_Profile); }

// The roaming application data, where Windows programs keep what Linux keeps under ~/.config.
std::u16string Config_Folder() { return Shell_Folder(CSIDL_APPDATA); }

std::u16string Documents_Folder() { return Special_Folder(CSIDL_PERSONAL); }

std::u16string Downloads_Folder() { return Known_Folder(FOLDERID_Downloads); }

std::u16string Local_AppData_Folder() { return Special_Folder(CSIDL_LOCAL_APPDATA); }
