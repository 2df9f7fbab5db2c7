// The install page's folder choices on Linux: the home folder, the XDG download folder, and the system
// or the user's programs folder.

#include "app/setup/Install_Folders.h"
#include "platform/Paths.h"
#include "platform/Unicode.h"
#include "support/Env_Scope.h"
#include "support/Temp_Folder.h"
#include "support/Test_Bytes.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(Setup_Parts, TheThreeFolderChoices)
{
    // HOME and XDG_CONFIG_HOME point into the temporary folder, so every choice is built from it.
    // The programs choice is either the system folder or one under .local/opt in home, as the
    // machine allows. browse_for_folder gives an empty string.
    Temp_Folder temp;
    Env_Scope env;
    env.Set("HOME", temp.Path().string());
    env.Set("XDG_CONFIG_HOME", (temp.Path() / "config").string());
    const std::u16string home = From_Os_Path(temp.Path().string()) + u"/";
    EXPECT_EQ(Install_Folder_Choice(u"user_folder"), home + u"ORV Software/");
    EXPECT_EQ(Install_Folder_Choice(u"downloads_folder"), home + u"Downloads/");
    const std::u16string programs = Install_Folder_Choice(u"Program_Files");
    EXPECT_TRUE(programs == System_Programs_Folder || programs == home + u".local/opt/ORV Software/")
        << Wide_To_Utf8(programs);
    EXPECT_EQ(Install_Folder_Choice(u"browse_for_folder"), u"");

    std::filesystem::create_directories(temp.Path() / "config");
    // Until user-dirs.dirs exists, the download folder falls back to Downloads. Once the file
    // names $HOME/Fetched, that folder is used with $HOME expanded.
    Write_File(temp.Path() / "config" / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n");
    EXPECT_EQ(Install_Folder_Choice(u"downloads_folder"), home + u"Fetched/");
}
