#include "platform/os/Shortcuts.h"

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Special_Folder.h"
#include "platform/Text.h"
#include "platform/Unicode.h"
#include "platform/os/Os_Spawn.h"
#include "platform/os/Split_Parameters.h"

#include <filesystem>
#include <fstream>

namespace {

constexpr std::u16string_view Group_Folder = u"ORV Software/";
constexpr const char* Generic_Icon = "application-x-executable";

std::u16string& Title_Setting()
{
    static std::u16string title;
    return title;
}

// Characters that make an Exec argument need quotes, and those that need a backslash inside them.
bool Needs_Quotes(char16_t c) { return std::u16string_view(u" \t\n\"'\\><~|&;$*?#()`").find(c) != std::u16string_view::npos; }
bool Needs_Escape(char16_t c) { return c == u'"' || c == u'`' || c == u'$' || c == u'\\'; }

std::u16string Exec_Argument(std::u16string_view argument)
{
    bool quote = argument.empty();
    std::u16string quoted;
    for (char16_t c : argument) {
        quote = quote || Needs_Quotes(c);
        if (Needs_Escape(c))
            quoted.push_back(u'\\');
        quoted.push_back(c);
        if (c == u'%')  // a literal percent sign, not a field code
            quoted.push_back(u'%');
    }
    return quote ? u"\"" + quoted + u"\"" : quoted;
}

// A desktop entry's string value: one line, backslashes written as "\\".
std::string Entry_Value(std::u16string_view text)
{
    std::string value;
    for (char c : Wide_To_Utf8(Clean_White_Space(text)))
        value += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return value;
}

bool Is_Picture(const std::u16string& path)
{
    const std::u16string extension = File_Extension(path);
    return (extension == u"png" || extension == u"svg" || extension == u"xpm") && File_Exists(path, 1);
}

// The icon file when it is a picture, else a picture beside the target named like it, else the generic one.
std::string Icon_For(std::u16string_view icon_file, std::u16string_view target)
{
    if (Is_Picture(std::u16string(icon_file)))
        return Entry_Value(icon_file);
    const std::u16string stem = Folder_Of(target) + File_Name_Of(target, false);
    for (const char16_t* extension : {u".png", u".svg"})
        if (Is_Picture(stem + extension))
            return Entry_Value(stem + extension);
    return Generic_Icon;
}

std::u16string Kind_Folder(int kind)
{
    switch (kind) {
    case 0: return Special_Folder(CSIDL_DESKTOP);
    case 1: return Special_Folder(CSIDL_STARTMENU);
    case 2: return Special_Folder(CSIDL_PROGRAMS) + std::u16string(Group_Folder);
    case 3: return Special_Folder(CSIDL_STARTUP);
    case 4: return Special_Folder(CSIDL_PROGRAMS);
    case 5: {
        const std::u16string common = Special_Folder(CSIDL_COMMON_PROGRAMS);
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
    return folder + name + u".desktop";
}

std::string Desktop_Exec(std::u16string_view program, std::u16string_view arguments)
{
    std::u16string exec = Exec_Argument(program);
    for (const std::u16string& argument : Split_Parameters(arguments))
        exec += u" " + Exec_Argument(argument);
    return Entry_Value(exec);
}

bool Create_Shell_Link(std::u16string_view link_file, std::u16string_view target, std::u16string_view description,
                       bool, const void*, int, std::u16string_view icon_file, std::u16string_view arguments,
                       std::u16string_view working_folder)
{
    try {
        std::u16string name = File_Name_Of(link_file, false);
        std::ofstream out(Os_Path(link_file), std::ios::binary | std::ios::trunc);
        out << "[Desktop Entry]\nType=Application\nVersion=1.0\nName=" << Entry_Value(name.empty() ? target : name)
            << "\n";
        if (!Trim_Below(description, 33).empty())
            out << "Comment=" << Entry_Value(description) << "\n";
        out << "Exec=" << Desktop_Exec(target, arguments) << "\n";
        if (!working_folder.empty())
            out << "Path=" << Entry_Value(working_folder) << "\n";
        out << "Icon=" << Icon_For(icon_file, target) << "\nTerminal=false\n";
        out.close();
        if (!out)
            return false;
        // Desktops start only the launchers on the desktop that are marked executable.
        std::filesystem::permissions(Os_Path(link_file), std::filesystem::perms(0755));
        return true;
    } catch (...) {
        return false;
    }
}

bool Create_Shortcut(std::u16string_view title, std::u16string_view target, int kind, std::u16string_view arguments,
                     bool maximised)
{
    try {
        const std::u16string program = target.empty() ? Program_Path() : std::u16string(target);
        const std::u16string link = Shortcut_Path(title, kind);
        if (link.empty() || !Force_Folders(Folder_Of(link)))
            return false;
        if (File_Exists(link, 3) && !Delete_File(link, 1))
            return false;
        return Create_Shell_Link(link, program, {}, maximised, nullptr, 0, program, arguments, Folder_Of(program));
    } catch (...) {
        return false;
    }
}
