// Shortcuts as real shell links: written by Create_Shell_Link and Create_Shortcut, read back through
// the shell's own link object, in shell folders that the test points at folders of its own.

#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/os/Shortcuts.h"
#include "support/Temp_Folder.h"
#include "support/windows/Registry_Value_Scope.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>

namespace {

// Copies code units one for one. On Windows wchar_t is 16 bits, so surrogate pairs and every other
// unit pass through unchanged.
std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }
std::u16string U16(std::wstring_view text) { return std::u16string(text.begin(), text.end()); }

// Wine hands every link saved to a menu or desktop folder to its menu builder, which would write
// launchers into the Linux user's own menus: it is turned off for this process's children (the
// builder among them).
bool Without_Menu_Builder()
{
    wchar_t overrides[1024] = {};
    const DWORD length = GetEnvironmentVariableW(L"WINEDLLOVERRIDES", overrides, 1024);
    // GetEnvironmentVariableW returns the count copied, or 0 when the variable is absent. When the
    // value does not fit, it returns the size needed, which is at least 1024, so only a fitting
    // value is kept.
    std::wstring value = length < 1024 ? std::wstring(overrides, length) : std::wstring();
    if (value.find(L"winemenubuilder") != std::wstring::npos)
        return true;
    // A semicolon joins the new override to any already there, e.g. "mshtml=d" becomes
    // "mshtml=d;winemenubuilder.exe=d". The nonzero result of SetEnvironmentVariableW is the
    // success reported.
    return SetEnvironmentVariableW(L"WINEDLLOVERRIDES", (value.empty() ? value : value + L";").append(L"winemenubuilder.exe=d").c_str());
}

// What a link file holds, read back through the shell's link object.
struct Link_Fields {
    std::wstring Target, Arguments, Folder, Description, Icon;
    // Show is -1 when the link file's first 64 bytes could not be read.
    int Icon_Index = -1, Show = 0;
};

// The window state from the link file's header (ShowCommand, 4 bytes at offset 60): Wine's link object
// gives every loaded link the normal state, whatever its file holds.
int Show_Command_Of(const std::wstring& file)
{
    std::ifstream in(std::filesystem::path(file), std::ios::binary);
    uint8_t header[64] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    // Bytes 60 to 63 are joined little-endian, e.g. 03 00 00 00 gives 3, SW_SHOWMAXIMIZED. A file
    // shorter than 64 bytes leaves the stream failed, which gives -1.
    return in ? header[60] | header[61] << 8 | header[62] << 16 | header[63] << 24 : -1;
}

std::optional<Link_Fields> Read_Link(const std::wstring& file)
{
    IShellLinkW* link = nullptr;
    IPersistFile* persist = nullptr;
    std::optional<Link_Fields> fields;
    // Each step runs only when the one before succeeded. Any failure leaves fields empty. COM must
    // already be initialised on this thread, which the fixture's SetUp does.
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) &&
        SUCCEEDED(persist->Load(file.c_str(), STGM_READ))) {
        // The buffers start zeroed, so a getter that writes nothing leaves an empty string.
        wchar_t text[4][MAX_PATH] = {};
        wchar_t icon[MAX_PATH] = {};
        Link_Fields read;
        // SLGP_RAWPATH returns the target as stored, without expanding environment strings.
        link->GetPath(text[0], MAX_PATH, nullptr, SLGP_RAWPATH);
        link->GetArguments(text[1], MAX_PATH);
        link->GetWorkingDirectory(text[2], MAX_PATH);
        link->GetDescription(text[3], MAX_PATH);
        link->GetIconLocation(icon, MAX_PATH, &read.Icon_Index);
        // The window state comes from the file's bytes rather than the link object, for the reason
        // given at Show_Command_Of.
        read.Show = Show_Command_Of(file);
        read.Target = text[0], read.Arguments = text[1], read.Folder = text[2], read.Description = text[3];
        read.Icon = icon;
        fields = read;
    }
    // Only the interfaces actually obtained are released, in reverse order of acquisition.
    if (persist)
        persist->Release();
    if (link)
        link->Release();
    return fields;
}

class Shortcuts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Apartment-threaded COM is what the shell link object is created in; TearDown's
        // CoUninitialize balances it.
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        // This runs before any link is saved, so no child the shell starts picks up the menu
        // builder.
        ASSERT_TRUE(Without_Menu_Builder());
        std::filesystem::create_directories(home.Path() / "My Apps");
        target = (home.Path() / "My Apps" / "Zelto CRM.exe").wstring();
        // A two-byte file beginning with "MZ" makes the target path name an existing file, whose
        // folder the shortcuts are expected to start in.
        std::ofstream(std::filesystem::path(target)) << "MZ";
        for (const auto& [name, folder] : Folders) {
            std::filesystem::create_directories(home.Path() / folder);
            // Each of the user's shell folders in Folders is pointed at a folder under home. The
            // scopes are kept until TearDown, and a failed Set_Done stops SetUp, naming the
            // folder.
            scopes.emplace_back(std::make_unique<Registry_Value_Scope>(HKEY_CURRENT_USER, User_Shell_Folders, name,
                                                                       (home.Path() / folder).wstring()));
            ASSERT_TRUE(scopes.back()->Set_Done()) << folder;
        }
    }
    void TearDown() override
    {
        scopes.clear();
        CoUninitialize();
    }

    // The user's shell folders of the kinds, as the test's own folders.
    static constexpr std::pair<const wchar_t*, const char*> Folders[] = {
        {L"Desktop", "desktop"}, {L"Start Menu", "start"}, {L"Programs", "start\\programs"}, {L"Startup", "startup"}};

    Temp_Folder home;
    std::wstring target;
    // Through unique_ptr the vector never copies or moves a Registry_Value_Scope.
    std::vector<std::unique_ptr<Registry_Value_Scope>> scopes;
};

TEST_F(Shortcuts, ALinkKeepsTargetArgumentsFolderDescriptionIconAndWindowState)
{
    const std::wstring link = (home.Path() / "Zelto CRM.lnk").wstring();
    // The working folder is given with its trailing backslash, and it must come back exactly so.
    const std::wstring folder = (home.Path() / "My Apps").wstring() + L"\\";
    // The true flag is expected back as SW_SHOWMAXIMIZED in the header, and 2 as the icon index,
    // with the target itself as the icon file.
    ASSERT_TRUE(Create_Shell_Link(U16(link), U16(target), u"Customer records", true, nullptr, 2, U16(target),
                                  u"-support Profile=\"My Office\"", U16(folder)));
    const auto fields = Read_Link(link);
    ASSERT_TRUE(fields);
    EXPECT_TRUE(Same_Text(U16(fields->Target), U16(target))) << std::filesystem::path(fields->Target).string();
    EXPECT_EQ(fields->Arguments, L"-support Profile=\"My Office\"");
    EXPECT_EQ(fields->Folder, folder);
    EXPECT_EQ(fields->Description, L"Customer records");
    EXPECT_EQ(fields->Icon, target);
    EXPECT_EQ(fields->Icon_Index, 2);
    EXPECT_EQ(fields->Show, SW_SHOWMAXIMIZED);

    // Paths written with "/" reach the link with the delimiter the shell reads.
    std::u16string forward = U16(target);
    std::replace(forward.begin(), forward.end(), u'\\', u'/');
    // The same file is written again: the false flag and empty texts must give the normal window
    // state.
    ASSERT_TRUE(Create_Shell_Link(U16(link), forward, u"", false, nullptr, 0, u"", u"", u""));
    const auto plain = Read_Link(link);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->Target.find(L'/'), std::wstring::npos) << std::filesystem::path(plain->Target).string();
    EXPECT_EQ(plain->Show, SW_SHOWNORMAL);
    // An empty link path is refused.
    EXPECT_FALSE(Create_Shell_Link(u"", forward, u"", false, nullptr, 0, u"", u"", u""));
}

TEST_F(Shortcuts, EveryKindLandsInItsShellFolderAndStartsTheTargetInItsFolder)
{
    Temp_Folder all_users;
    // Common Programs under HKEY_LOCAL_MACHINE is pointed at a temporary folder, so kind 5 lands
    // there; this needs write access to that hive.
    Registry_Value_Scope common(HKEY_LOCAL_MACHINE, User_Shell_Folders, L"Common Programs", all_users.Path().wstring());
    ASSERT_TRUE(common.Set_Done());
    // Kinds 0 to 5 are the desktop, the start menu, an "ORV Software" folder under programs,
    // startup, programs itself and the all-users programs folder.
    const std::pair<int, std::filesystem::path> kinds[] = {
        {0, home.Path() / "desktop"},         {1, home.Path() / "start"},
        {2, home.Path() / "start\\programs\\ORV Software"}, {3, home.Path() / "startup"},
        {4, home.Path() / "start\\programs"}, {5, all_users.Path()},
    };
    const std::u16string program = U16(target);
    for (const auto& [kind, folder] : kinds) {
        SCOPED_TRACE(kind);
        const std::u16string title = u"Zelto CRM " + Integer_Text(kind);
        // Only kind 4 asks for a maximised window, so the Show check below expects
        // SW_SHOWMAXIMIZED for that kind alone.
        ASSERT_TRUE(Create_Shortcut(title, program, kind, u"-support", kind == 4));
        const std::u16string link = Shortcut_Path(title, kind);
        EXPECT_TRUE(link.ends_with(u".lnk"));
        // std::filesystem::equivalent compares the two folders by file identity, so separators and
        // case do not matter. It throws if either folder is missing.
        EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::path(Wide(link)).parent_path(), folder))
            << std::filesystem::path(Wide(link)).string();
        const auto fields = Read_Link(Wide(link));
        ASSERT_TRUE(fields);
        EXPECT_TRUE(Same_Text(U16(fields->Target), program));
        EXPECT_EQ(fields->Arguments, L"-support");
        // Every kind must start the target in the program's own folder.
        EXPECT_TRUE(Same_Text(U16(fields->Folder), Folder_Of(program))) << std::filesystem::path(fields->Folder).string();
        EXPECT_EQ(fields->Icon, target);
        EXPECT_EQ(fields->Icon_Index, 0);
        EXPECT_EQ(fields->Description, L"");
        EXPECT_EQ(fields->Show, kind == 4 ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    }

    // A second shortcut of the same title replaces the first.
    ASSERT_TRUE(Create_Shortcut(u"Zelto CRM 2", program, 2, u"-other", false));
    const auto replaced = Read_Link(Wide(Shortcut_Path(u"Zelto CRM 2", 2)));
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->Arguments, L"-other");

    // Titles from the server are file names, never paths; unknown kinds give nothing.
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::path(Wide(Shortcut_Path(u"..\\..\\x", 2))).parent_path(),
                                            home.Path() / "start\\programs\\ORV Software"));
    EXPECT_EQ(Shortcut_Path(u"x", 9), u"");
    EXPECT_FALSE(Create_Shortcut(u"x", program, 9, u"", false));
    // An empty title falls back to the application's title.
    EXPECT_TRUE(Shortcut_Path(u"", 4).ends_with(Application_Title() + u".lnk"));
}

TEST_F(Shortcuts, TheAllUsersMenuIsOfferedOnlyWhenItCanBeWritten)
{
    Temp_Folder all_users;
    const std::filesystem::path missing = all_users.Path() / "missing";
    // The all-users folder is pointed at a path that does not exist.
    Registry_Value_Scope common(HKEY_LOCAL_MACHINE, User_Shell_Folders, L"Common Programs", missing.wstring());
    ASSERT_TRUE(common.Set_Done());
    EXPECT_EQ(Shortcut_Path(u"x", 5), u"");
    EXPECT_FALSE(Create_Shortcut(u"x", U16(target), 5, u"", false));
    // Refusing kind 5 must not create the missing folder as a side effect.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
