#pragma once
// Shortcuts as freedesktop desktop entries (".desktop" files that desktop-file-validate accepts).
//
// Kinds: 0 the desktop folder, 1 the applications folder (the start menu), 2 the applications folder's
// group sub-folder "ORV Software/", 3 the autostart folder, 4 the applications folder itself, 5 the
// system-wide applications folder (empty when this user cannot write it). Other kinds give nothing.

#include <string>
#include <string_view>

// The title an empty shortcut title stands for: the program's name unless the program set another.
std::u16string Application_Title();
void Set_Application_Title(std::u16string_view title);

// The folder of the kind + the title made safe as a file name + ".desktop"; empty for an unknown kind.
std::u16string Shortcut_Path(std::u16string_view title, int kind);
// Writes the desktop entry link_file that starts target with the arguments in working_folder, named
// after the link file, with the description as its comment and the icon of icon_file when it is a
// picture (else a picture beside the target with its name, else the generic program icon). The window
// state, item list and icon index have no counterpart in a desktop entry. True when saved.
bool Create_Shell_Link(std::u16string_view link_file, std::u16string_view target, std::u16string_view description,
                       bool maximised, const void* item_list, int icon_index, std::u16string_view icon_file,
                       std::u16string_view arguments, std::u16string_view working_folder);
// Creates the shortcut of the kind for target (empty: this program) in its folder, replacing an
// existing one. True when saved.
bool Create_Shortcut(std::u16string_view title, std::u16string_view target, int kind, std::u16string_view arguments,
                     bool maximised);

// The Exec value of a desktop entry for the program and its arguments, quoted by the Desktop Entry
// rules (and escaped as a string value).
std::string Desktop_Exec(std::u16string_view program, std::u16string_view arguments);
