/*
 * Builds shortcut paths from a kind number and a title, and creates shortcuts with
 * Create_Shell_Link. Kind_Folder maps the kind to a folder, and Shortcut_Path joins that folder
 * with the title made safe and the shortcut extension. Create_Shortcut then creates the folders,
 * removes an existing shortcut and writes the new one. The application title lives in a
 * function-local static that Set_Application_Title overwrites.
 */
#include "platform/os/Shortcuts.h"

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Special_Folder.h"
#include "platform/Text.h"
#include "platform/os/Os_Spawn.h"

namespace {

constexpr std::u16string_view Group_Folder = u"ORV Software";

// A function-local static is built on first use, so the title works even when it is read during
// the start-up of other statics.
std::u16string& Title_Setting()
{
    static std::u16string title;
    return title;
}

std::u16string Kind_Folder(int kind)
{
    switch (kind) {
    case 0: return Special_Folder(CSIDL_DESKTOP);
    case 1: return Special_Folder(CSIDL_STARTMENU);
    case 2: {
        const std::u16string programs = Special_Folder(CSIDL_PROGRAMS);
        // An empty programs folder stays empty rather than becoming a bare group name. Otherwise
        // the result ends with a delimiter so the shortcut name can follow.
        return programs.empty() ? programs : Add_Backslash(programs + std::u16string(Group_Folder));
    }
    case 3: return Special_Folder(CSIDL_STARTUP);
    case 4: return Special_Folder(CSIDL_PROGRAMS);
    case 5: {
        const std::u16string common = Special_Folder(CSIDL_COMMON_PROGRAMS);
        // This kind gives a folder only when this user can write there; otherwise Shortcut_Path is
        // empty and Create_Shortcut answers false.
        return Os_Is_Writable_Folder(Os_Path(common)) ? common : std::u16string();
    }
    default: return {};
    }
}

}  // namespace

std::u16string Application_Title()
{
    return Title_Setting().empty() ? File_Name_Of(Program_Path(), false) : Title_Setting();
}

void Set_Application_Title(std::u16string_view title) { Title_Setting() = title; }

std::u16string Shortcut_Path(std::u16string_view title, int kind)
{
    const std::u16string folder = Kind_Folder(kind);
    // The title comes from server data: made safe, it can never reach another folder.
    const std::u16string name = Safe_File_Name(title.empty() ? Application_Title() : std::u16string(title));
    if (folder.empty() || name.empty())
        return {};
    return folder + name + std::u16string(Shortcut_Extension());
}

bool Create_Shortcut(std::u16string_view title, std::u16string_view target, int kind, std::u16string_view arguments,
                     bool maximised)
{
    try {
        const std::u16string program = target.empty() ? Program_Path() : std::u16string(target);
        const std::u16string link = Shortcut_Path(title, kind);
        if (link.empty() || !Force_Folders(Folder_Of(link)))
            return false;
        // An existing shortcut is deleted first, and when that deletion fails nothing is written
        // and the call gives false.
        if (File_Exists(link, 3) && !Delete_File(link, 1))
            return false;
        // The shortcut takes its icon from the program itself and its working folder from the
        // program's folder, with an empty description and no item list.
        return Create_Shell_Link(link, program, {}, maximised, nullptr, 0, program, arguments, Folder_Of(program));
    } catch (...) {
        return false;
    }
}
