#include "app/setup/Install_Folders.h"

#include "platform/Paths.h"
#include "platform/Special_Folder.h"
#include "platform/os/Os_Spawn.h"

namespace {

// The system folder when it, or the folder it would be made in, is writable by this user.
bool System_Folder_Writable()
{
    const std::string folder = Os_Path(System_Programs_Folder);
    return Os_Is_Writable_Folder(folder) || Os_Is_Writable_Folder(Os_Path(Folder_Of(System_Programs_Folder)));
}

}  // namespace

std::u16string Program_Files_Install_Folder()
{
    if (System_Folder_Writable())
        return std::u16string(System_Programs_Folder);
    return Add_Backslash(Special_Folder(CSIDL_PROGRAM_FILES)) + Install_Group_Folder();
}
