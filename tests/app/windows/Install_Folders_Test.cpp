// The install page's folder choices on Windows: "ORV Software\\" under the profile and the program
// files folder, and the download folder.

#include "app/setup/Install_Folders.h"
#include "platform/Paths.h"
#include "platform/Special_Folder.h"

#include <gtest/gtest.h>

TEST(Setup_Parts, TheThreeFolderChoices)
{
    const std::u16string home = Add_Backslash(Home_Folder());
    EXPECT_EQ(Install_Folder_Choice(u"user_folder"), home + u"ORV Software\\");
    EXPECT_EQ(Install_Folder_Choice(u"Program_Files"), Add_Backslash(Special_Folder(CSIDL_PROGRAM_FILES)) + u"ORV Software\\");
    const std::u16string downloads = Install_Folder_Choice(u"downloads_folder");
    EXPECT_EQ(downloads, Add_Backslash(Downloads_Folder()));
    EXPECT_EQ(downloads.back(), u'\\');
    EXPECT_EQ(Install_Folder_Choice(u"browse_for_folder"), u"");
}
