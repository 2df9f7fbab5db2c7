// The INI file that holds the registry on Linux, and the XDG folders it lives in.

#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/Special_Folder.h"
#include "platform/linux/Registry_File.h"
#include "support/Env_Scope.h"
#include "support/Temp_Folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// The key every test writes under; with XDG_CONFIG_HOME set to a folder, its values go to "ORV
// Software/registry.ini" there.
const std::u16string Key = u"Software\\ORV Software";

// Returns the file's bytes as they are, with no newline translation, so the tests can search for
// exact "\n"-ended lines.
std::string Read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

// Each key is one INI section, and writing a name again replaces its line instead of adding a
// second one.
TEST(RegistryFile, OneSectionPerKeyReplacedWhole)
{
    Temp_Folder temp;
    Env_Scope env;
    env.Set("XDG_CONFIG_HOME", temp.Path().string());
    EXPECT_EQ(Registry_File_Path(), temp.Folder() + u"ORV Software/registry.ini");
    EXPECT_TRUE(Registry_Write_String(Key, u"LastSelectFileDir", u"/home/u/Documents/"));
    EXPECT_TRUE(Registry_Write_String(Key, u"lastselectfiledir", u"/changed/"));
    const std::string file = Read(temp.Path() / "ORV Software" / "registry.ini");
    EXPECT_NE(file.find("[Software\\ORV Software]\n"), std::string::npos);
    EXPECT_NE(file.find("LastSelectFileDir=/changed/\n"), std::string::npos);
    // Only the registry file is left: the temporary copies were renamed over it.
    size_t files = 0;
    // Counts only regular files, so a leftover temporary copy beside registry.ini would make the
    // count 2.
    for (const auto& entry : std::filesystem::directory_iterator(temp.Path() / "ORV Software"))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1u);
}

// A "]" in a key, or an "=", brackets or a newline in a name, would end a section or a line early
// in the INI text, so every such write returns false.
TEST(RegistryFile, NamesThatWouldBreakTheFileAreRefused)
{
    Temp_Folder temp;
    Env_Scope env;
    env.Set("XDG_CONFIG_HOME", temp.Path().string());
    for (const auto& [key, name] : {std::pair<std::u16string, std::u16string>{u"Bad]Key", u"x"}, {Key, u"a=b"},
                                    {Key, u"[section]"}, {Key, u"two\nlines"}})
        EXPECT_FALSE(Registry_Write_String(key, name, u"y")) << std::string(name.begin(), name.end());
}

TEST(RegistryFile, UnwritableFolderFails)
{
    Temp_Folder temp;
    // A plain file stands where the config folder should be, so "ORV Software" cannot be made
    // under it.
    std::ofstream(temp.Path() / "blocker") << "a file where a folder should be";
    Env_Scope env;
    env.Set("XDG_CONFIG_HOME", (temp.Path() / "blocker").string());
    EXPECT_FALSE(Registry_Write_String(Key, u"x", u"y"));
    // A failed write leaves nothing to read, and a missing value reads as an empty string.
    EXPECT_EQ(Registry_Read_String(Key, u"x"), u"");
}

// With both XDG variables unset, every folder falls back to a place under HOME, and each path ends
// in '/'.
TEST(SpecialFolder, XdgFolders)
{
    Temp_Folder temp;
    const std::string home = temp.Path().string();
    Env_Scope env;
    env.Set("HOME", home);
    env.Set("XDG_CONFIG_HOME", std::nullopt);
    env.Set("XDG_DATA_HOME", std::nullopt);
    const std::u16string h = temp.Folder();
    EXPECT_EQ(Special_Folder(CSIDL_DESKTOP), h + u"Desktop/");
    EXPECT_EQ(Special_Folder(CSIDL_PERSONAL), h + u"Documents/");
    EXPECT_EQ(Documents_Folder(), h + u"Documents/");
    EXPECT_EQ(Special_Folder(CSIDL_PROGRAMS), h + u".local/share/applications/");
    EXPECT_EQ(Special_Folder(CSIDL_STARTMENU), h + u".local/share/applications/");
    EXPECT_EQ(Special_Folder(CSIDL_STARTUP), h + u".config/autostart/");
    EXPECT_EQ(Special_Folder(CSIDL_LOCAL_APPDATA), h + u".local/share/");
    EXPECT_EQ(Local_AppData_Folder(), h + u".local/share/");
    EXPECT_EQ(Special_Folder(CSIDL_PROGRAM_FILES), h + u".local/opt/");
    EXPECT_EQ(Special_Folder(CSIDL_PROGRAM_FILESX86), h + u".local/opt/");
    // The all-users menu is a fixed system path, not one under HOME.
    EXPECT_EQ(Special_Folder(CSIDL_COMMON_PROGRAMS), u"/usr/local/share/applications/");
    // A number with no folder behind it gives an empty string.
    EXPECT_EQ(Special_Folder(99), u"");
    EXPECT_EQ(Config_Folder(), h + u".config/");

    std::filesystem::create_directories(temp.Path() / ".config");
    // user-dirs.dirs overrides the desktop and documents folders: "$HOME" in it is replaced by
    // HOME, and an absolute path is taken as written.
    std::ofstream(temp.Path() / ".config" / "user-dirs.dirs")
        << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_DOCUMENTS_DIR=\"/srv/docs\"\n";
    EXPECT_EQ(Special_Folder(CSIDL_DESKTOP), h + u"Schreibtisch/");
    EXPECT_EQ(Special_Folder(CSIDL_PERSONAL), u"/srv/docs/");

    env.Set("XDG_DATA_HOME", home + "/data");
    env.Set("XDG_CONFIG_HOME", "relative/ignored");
    EXPECT_EQ(Special_Folder(CSIDL_PROGRAMS), h + u"data/applications/");
    EXPECT_EQ(Special_Folder(CSIDL_STARTUP), h + u".config/autostart/");
}
