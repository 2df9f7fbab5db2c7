#include "platform/linux/Desktop_Entry_Link.h"

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/Unicode.h"
#include "platform/os/Shortcuts.h"
#include "platform/os/Split_Parameters.h"

#include <filesystem>
#include <fstream>

namespace {

constexpr const char* Generic_Icon = "application-x-executable";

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

}  // namespace

std::u16string_view Shortcut_Extension() { return u".desktop"; }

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
