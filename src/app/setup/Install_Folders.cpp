/*
 * Maps the install page's radio button names to folders, ASCII case ignored.
 */
#include "app/setup/Install_Folders.h"

#include "platform/Paths.h"
#include "platform/Special_Folder.h"
#include "platform/Text.h"

std::u16string Install_Group_Folder() { return u"ORV Software" + std::u16string(1, Folder_Delimiter()); }

std::u16string Install_Folder_Choice(std::u16string_view button)
{
    if (Same_Text(button, u"program_files"))
        return Program_Files_Install_Folder();
    // Add_Backslash puts a delimiter after the home folder before the group folder is appended.
    if (Same_Text(button, u"user_folder"))
        return Add_Backslash(Home_Folder()) + Install_Group_Folder();
    if (Same_Text(button, u"downloads_folder"))
        return Add_Backslash(Downloads_Folder());
    return {};
}
