// The desktop picture through the system's own parameters: taken away and put back in the session,
// while the user's profile keeps the picture throughout.

#include "platform/os/Wallpaper.h"
#include "support/Child_Process.h"
#include "support/Temp_Folder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// A bitmap file of one blue pixel.
const std::vector<uint8_t> Blue_Pixel_Bmp = {
    'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                  // file header
    40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,  // info header: 1 x 1, 24 bits
    4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,    //
    0xFF, 0, 0, 0,                                                   // the pixel and its padding
};

std::wstring Session_Picture()
{
    wchar_t path[MAX_PATH + 1] = {};
    SystemParametersInfoW(SPI_GETDESKWALLPAPER, MAX_PATH, path, 0);
    return path;
}

std::wstring Profile_Picture()
{
    wchar_t path[MAX_PATH + 1] = {};
    DWORD size = sizeof path - sizeof path[0];
    RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"Wallpaper", RRF_RT_REG_SZ, nullptr, path, &size);
    return path;
}

// The session's picture as a process started now sees it. Wine keeps each process's system parameters
// in a cache of its own, where another process's change never shows; the session's values are in a
// volatile key (the profile's stand when it holds none).
std::wstring Session_Picture_Now()
{
    if (!GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version"))
        return Session_Picture();
    wchar_t path[MAX_PATH + 1] = {};
    DWORD size = sizeof path - sizeof path[0];
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Wine\\Temporary System Parameters\\Control Panel\\Desktop",
                     L"Wallpaper", RRF_RT_REG_SZ, nullptr, path, &size) != ERROR_SUCCESS)
        return Profile_Picture();
    return path;
}

bool Set_Picture(const std::wstring& path, UINT flags)
{
    return SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, const_cast<wchar_t*>(path.c_str()), flags);
}

// The user's picture for the test: a file of the test's own in the profile and the session; the
// profile's and the session's pictures of before come back afterwards.
class Wallpaper : public ::testing::Test {
protected:
    void SetUp() override
    {
        profile_before = Profile_Picture();
        session_before = Session_Picture();
        for (const char* name : {"sea.bmp", "night.bmp"}) {
            std::ofstream out(folder.Path() / name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(Blue_Pixel_Bmp.data()), std::streamsize(Blue_Pixel_Bmp.size()));
        }
        sea = (folder.Path() / "sea.bmp").wstring();
        ASSERT_TRUE(Set_Picture(sea, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE));
        ASSERT_EQ(Session_Picture(), sea);
        ASSERT_EQ(Profile_Picture(), sea);
    }
    void TearDown() override
    {
        Set_Picture(profile_before, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
        Set_Picture(session_before, SPIF_SENDCHANGE);
    }

    Temp_Folder folder;
    std::wstring sea, profile_before, session_before;
};

TEST_F(Wallpaper, ThePictureLeavesTheSessionAndComesBackWhileTheProfileKeepsIt)
{
    Desktop_Wallpaper(false);
    EXPECT_EQ(Session_Picture(), L"");
    EXPECT_EQ(Profile_Picture(), sea);
    // Removed twice (a second session), it is still the first picture that comes back.
    Desktop_Wallpaper(false);
    Desktop_Wallpaper(true);
    EXPECT_EQ(Session_Picture(), sea);
    EXPECT_EQ(Profile_Picture(), sea);

    // Nothing removed: a picture the session shows now stays.
    const std::wstring night = (folder.Path() / "night.bmp").wstring();
    ASSERT_TRUE(Set_Picture(night, SPIF_SENDCHANGE));
    Desktop_Wallpaper(true);
    EXPECT_EQ(Session_Picture(), night);
}

// A run killed while the screen was shared leaves the session without its picture; the next start
// puts the profile's back.
TEST_F(Wallpaper, APictureTakenByARunThatCrashedComesBackAtTheNextStart)
{
    Child_Process session({ORV_PLATFORM_PROBE, "wallpaper"});
    ASSERT_EQ(session.Read_Line(), "removed");
    EXPECT_EQ(Session_Picture_Now(), L"");
    session.Kill();
    EXPECT_EQ(session.Wait(), Child_Process::Killed_Status);
    EXPECT_EQ(Session_Picture_Now(), L"");
    EXPECT_EQ(Profile_Picture(), sea);

    Child_Process next_start({ORV_PLATFORM_PROBE, "restore"});
    EXPECT_EQ(next_start.Wait(), 0);
    EXPECT_EQ(Session_Picture_Now(), sea);
}

}  // namespace
