#include "app/setup/Install_Folders.h"

#include "platform/Paths.h"
#include "platform/Special_Folder.h"
#include "platform/Text.h"
#include "platform/os/Os_Spawn.h"

namespace {

// The system folder when it, or the folder it would be made in, is writable by this user.
bool System_Folder_Writable()
{
    const std::string folder = Os_Path(System_Programs_Folder);
    return Os_Is_Writable_Folder(folder) || Os_Is_Writable_Folder(Os_Path(Folder_Of(System_Programs_Folder)));
}

}  // namespace

std::u16string Install_Folder_Choice(std::u16string_view button)
{
    if (Same_Text(button, u"program_files")) {
        if (System_Folder_Writable())
            return std::u16string(System_Programs_Folder);
        return Add_Backslash(Special_Folder(CSIDL_PROGRAM_FILES)) + std::u16string(Install_Group_Folder);
    }
    if (Same_Text(button, u"user_folder"))
        return Add_Backslash(Home_Folder()) + std::u16string(Install_Group_Folder);
    if (Same_Text(button, u"downloads_folder"))
        return Add_Backslash(Downloads_Folder());
    return {};
}
