/*
 * On Windows the install folder is the group folder under Program Files, with no check that it is
 * writable.
 */
#include "app/setup/Install_Folders.h"

#include "platform/Paths.h"
#include "platform/Special_Folder.h"

std::u16string Program_Files_Install_Folder()
{
    return Add_Backslash(Special_Folder(CSIDL_PROGRAM_FILES)) + Install_Group_Folder();
}
