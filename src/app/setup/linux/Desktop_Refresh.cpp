/*
 * Asks the desktop tools to reread the application menus. update-desktop-database runs on the
 * user's programs folder only when it is found and that folder is writable. xdg-desktop-menu
 * forceupdate runs when it is found. Each is started detached.
 */
#include "app/setup/Desktop_Refresh.h"

#include "platform/Paths.h"
#include "platform/Special_Folder.h"
#include "platform/os/Os_Spawn.h"

void Refresh_Desktop_Menus()
{
    const std::string database = Os_Find_Program("update-desktop-database");
    const std::string applications = Os_Path(Special_Folder(CSIDL_PROGRAMS));
    if (!database.empty() && Os_Is_Writable_Folder(applications))
        Os_Start_Detached({database, applications}, {});
    const std::string menu = Os_Find_Program("xdg-desktop-menu");
    if (!menu.empty())
        Os_Start_Detached({menu, "forceupdate"}, {});
}
