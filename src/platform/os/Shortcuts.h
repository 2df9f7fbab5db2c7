#pragma once
// Shortcuts: ".lnk" shell links on Windows; on Linux freedesktop desktop entries (".desktop" files that
// desktop-file-validate accepts).
//
// Kinds: 0 the desktop folder, 1 the start menu (Linux: the applications folder), 2 the programs
// menu's group sub-folder "ORV Software", 3 the start-up folder (Linux: autostart), 4 the programs
// menu itself, 5 the programs menu of all users (empty when this user cannot write it). Other kinds
// give nothing.

#include <string>
#include <string_view>

// The title an empty shortcut title stands for: the program's name unless the program set another.
std::u16string Application_Title();
void Set_Application_Title(std::u16string_view title);

// ".lnk" or ".desktop".
std::u16string_view Shortcut_Extension();
// The folder of the kind + the title made safe as a file name + the shortcut extension; empty for an
// unknown kind.
std::u16string Shortcut_Path(std::u16string_view title, int kind);
// Saves the shortcut link_file that starts target with the arguments in working_folder, with the
// description, the icon of icon_file (Windows: with its index; Linux: when it is a picture, else a
// picture beside the target with its name, else the generic program icon). Windows keeps the item
// list (an ITEMIDLIST, when given) and shows the program maximised when asked; a desktop entry has
// neither, and is named after the link file. True when saved.
bool Create_Shell_Link(std::u16string_view link_file, std::u16string_view target, std::u16string_view description,
                       bool maximised, const void* item_list, int icon_index, std::u16string_view icon_file,
                       std::u16string_view arguments, std::u16string_view working_folder);
// Creates the shortcut of the kind for target (empty: this program) in its folder, replacing an
// existing one. True when saved.
bool Create_Shortcut(std::u16string_view title, std::u16string_view target, int kind, std::u16string_view arguments,
                     bool maximised);
