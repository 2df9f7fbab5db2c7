#include "platform/os/Wallpaper.h"

#include <windows.h>

#include <optional>
#include <string>

namespace {

// The session's picture from before this run took it away; nothing while it has not.
std::optional<std::wstring> removed_picture;

std::wstring Session_Picture()
{
    wchar_t path[MAX_PATH + 1] = {};
    if (!SystemParametersInfoW(SPI_GETDESKWALLPAPER, MAX_PATH, path, 0))
        return {};
    path[MAX_PATH] = L'\0';
    return path;
}

// Changes the session's picture and tells every program, without SPIF_UPDATEINIFILE: the user's
// profile keeps its picture.
bool Set_Session_Picture(const std::wstring& path)
{
    return SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, const_cast<wchar_t*>(path.c_str()), SPIF_SENDCHANGE);
}

// The picture the user's profile holds.
std::wstring Profile_Picture()
{
    wchar_t path[MAX_PATH + 1] = {};
    DWORD size = sizeof path - sizeof path[0];
    if (RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"Wallpaper", RRF_RT_REG_SZ, nullptr, path, &size) !=
        ERROR_SUCCESS)
        return {};
    return path;
}

void Remove()
{
    if (removed_picture)
        return;
    const std::wstring current = Session_Picture();
    if (!current.empty() && Set_Session_Picture(L""))
        removed_picture = current;
}

// What this run took away; else, when the session has no picture while the profile has one, a run
// that ended before it put the picture back took it, and the profile's comes back.
void Restore()
{
    if (removed_picture) {
        Set_Session_Picture(*removed_picture);
        removed_picture.reset();
    } else if (Session_Picture().empty()) {
        const std::wstring profile = Profile_Picture();
        if (!profile.empty())
            Set_Session_Picture(profile);
    }
}

}  // namespace

void Desktop_Wallpaper(bool restore)
{
    try {
        if (restore)
            Restore();
        else
            Remove();
    } catch (...) {
    }
}
