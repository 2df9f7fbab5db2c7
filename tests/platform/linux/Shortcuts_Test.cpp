/*
 * Tests shortcuts written as desktop entries. The fixture gives a private HOME and XDG folders,
 * with a target script whose name holds a blank and an icon file beside it. Every kind number from
 * 0 to 4 must land in its own folder, pass desktop-file-validate with no output and be executable
 * by its owner. The other test checks how Exec lines quote reserved characters and that titles
 * cannot climb out of their folder, while unknown kinds give no path.
 */
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/linux/Desktop_Entry_Link.h"
#include "platform/os/Shortcuts.h"
#include "support/Child_Process.h"
#include "support/Env_Scope.h"
#include "support/Temp_Folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

std::string Read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// desktop-file-validate's verdict: its exit code and what it printed.
std::pair<int, std::string> Validate(const std::filesystem::path& file)
{
    // Collects the validator's lines until none comes within 10 seconds, and reports -1 when no
    // exit code is returned.
    Child_Process validator({"/usr/bin/desktop-file-validate", file.string()});
    std::string output;
    while (const auto line = validator.Read_Line(std::chrono::seconds(10)))
        output += *line + "\n";
    return {validator.Wait().value_or(-1), output};
}

class Shortcuts : public ::testing::Test {
protected:
    Shortcuts()
    {
        // The environment is set before any shortcut path is built, since those paths are made
        // from HOME and the XDG variables.
        env.Set("HOME", home.Path().string());
        env.Set("XDG_DATA_HOME", (home.Path() / "data").string());
        env.Set("XDG_CONFIG_HOME", (home.Path() / "config").string());
        std::filesystem::create_directories(home.Path() / "My Apps");
        target = home.Path() / "My Apps" / "Zelto CRM";
        std::ofstream(target) << "#!/bin/sh\n";
        // Named as the target plus ".png"; the Icon= line at 793 expects exactly that path.
        std::ofstream(home.Path() / "My Apps" / "Zelto CRM.png") << "not checked";
    }

    Temp_Folder home;
    Env_Scope env;
    std::filesystem::path target;
};

TEST_F(Shortcuts, EveryKindLandsInItsFolderAndPassesTheValidator)
{
    const std::string data = (home.Path() / "data").string();
    // Kind number and the folder its entry must land in; kinds 1 and 4 share the applications
    // folder.
    const std::pair<int, std::string> kinds[] = {
        {0, home.Path().string() + "/Desktop/"},
        {1, data + "/applications/"},
        {2, data + "/applications/ORV Software/"},
        {3, (home.Path() / "config").string() + "/autostart/"},
        {4, data + "/applications/"},
    };
    for (const auto& [kind, folder] : kinds) {
        const std::u16string title = u"Zelto CRM " + Integer_Text(kind);
        ASSERT_TRUE(Create_Shortcut(title, From_Os_Path(target.string()), kind, u"-support Profile=\"My Office\"", false))
            << kind;
        const std::filesystem::path link = Os_Path(Shortcut_Path(title, kind));
        EXPECT_EQ(link.parent_path().string() + "/", folder);
        const auto [code, output] = Validate(link);
        EXPECT_EQ(code, 0) << output;
        EXPECT_EQ(output, "") << link;
        // Checks only the owner's execute bit on the entry file.
        EXPECT_TRUE((std::filesystem::status(link).permissions() & std::filesystem::perms::owner_exec) !=
                    std::filesystem::perms::none);
    }
    // The entry of kind 2 shows the written fields: Exec with the quoted target, Path as the
    // target's folder ending in '/', Icon and Name.
    const std::string entry = Read(Os_Path(Shortcut_Path(u"Zelto CRM 2", 2)));
    EXPECT_NE(entry.find("Exec=\"" + target.string() + "\" -support \"Profile=My Office\"\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("Path=" + target.parent_path().string() + "/\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("Icon=" + target.string() + ".png\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("Name=Zelto CRM 2\n"), std::string::npos) << entry;

    // A second shortcut of the same title replaces the first.
    ASSERT_TRUE(Create_Shortcut(u"Zelto CRM 2", From_Os_Path(target.string()), 2, u"", false));
    // With no parameters, the Exec line holds only the quoted target.
    EXPECT_NE(Read(Os_Path(Shortcut_Path(u"Zelto CRM 2", 2))).find("Exec=\"" + target.string() + "\"\n"), std::string::npos);
}

TEST_F(Shortcuts, ExecQuotesReservedCharactersAndTitlesCannotLeaveTheirFolder)
{
    // Inside quotes "$", "`" and a backslash get a backslash, and every backslash is doubled again in the file.
    EXPECT_EQ(Desktop_Exec(u"/opt/a b/run", u"50% $HOME `x` back\\slash plain"),
              "\"/opt/a b/run\" 50%% \"\\\\$HOME\" \"\\\\`x\\\\`\" \"back\\\\\\\\slash\" plain");
    // A two-line text, the reserved characters and a folder holding a blank still give a file the
    // validator accepts.
    ASSERT_TRUE(Create_Shell_Link(home.File("odd.desktop"), u"/opt/a b/run", u"Line one\nline two", false, nullptr, 0,
                                  u"", u"50% $HOME `x` back\\slash", u"/opt/a b/"));
    const auto [code, output] = Validate(home.Path() / "odd.desktop");
    EXPECT_EQ(code, 0) << output;
    EXPECT_EQ(output, "");

    // Titles from the server are file names, never paths.
    const std::u16string link = Shortcut_Path(u"../../autostart/x", 2);
    // The "../../" parts do not climb: the link stays in the program's own menu folder.
    EXPECT_EQ(Folder_Of(link), home.Folder() + u"data/applications/ORV Software/");
    // Kind 9 has no folder, so it gives an empty path and creating fails.
    EXPECT_EQ(Shortcut_Path(u"x", 9), u"");
    EXPECT_FALSE(Create_Shortcut(u"x", u"", 9, u"", false));
    // The all-users menu is offered exactly when this user may write to it.
    const bool all_users_writable = std::filesystem::is_directory("/usr/local/share/applications") &&
                                    access("/usr/local/share/applications", W_OK) == 0;
    EXPECT_EQ(Shortcut_Path(u"x", 5), all_users_writable ? u"/usr/local/share/applications/x.desktop" : u"");
    // An empty title falls back to the application's title as the file name.
    EXPECT_TRUE(Shortcut_Path(u"", 4).ends_with(Application_Title() + u".desktop"));
}

}  // namespace
