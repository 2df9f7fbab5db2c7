/*
 * Helpers for the Linux tests that run Windows builds under Wine. Why_Not_Runnable gives a reason
 * to skip, checked before anything starts. Wine_Argv builds a command from the ORV_WINE_RUN and
 * ORV_WINE_PREFIX variables. The path functions translate between the Linux root and drive Z:.
 * Wine_User_Folder and Wine_Programs_Menu find folders inside that prefix.
 */
#include "wine/Wine_Program.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string Why_Not_Runnable(const char* variable, const std::string& name)
{
    // Wine is checked first, so without it the reason names Wine even when the variable is also
    // unset.
    if (!std::filesystem::exists(Wine64))
        return std::string("Wine is not installed (") + Wine64 + ", Debian's wine and wine64 packages)";
    const std::string program = Environment(variable);
    if (program.empty() || !std::filesystem::exists(program))
        return "no Windows build of " + name + " (" + (program.empty() ? std::string(variable) + " unset" : program) +
               "): cmake --preset windows && cmake --build --preset windows";
    return {};
}

std::string Windows_Path(const std::filesystem::path& path)
{
    // For example, /tmp/a becomes "Z:/tmp/a", with its slashes left forward.
    return "Z:" + path.string();
}

std::string Linux_Path(std::string text)
{
    // For example, "Z:\tmp\a\n" becomes "/tmp/a\n"; text without the prefix only has its
    // backslashes turned.
    if (text.rfind("Z:", 0) == 0)
        text.erase(0, 2);
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

std::vector<std::string> Wine_Argv(const std::string& program, std::vector<std::string> args)
{
    args.insert(args.begin(), {Environment("ORV_WINE_RUN"), Environment("ORV_WINE_PREFIX"), program});
    return args;
}

std::filesystem::path Wine_User_Folder()
{
    const std::filesystem::path users = std::filesystem::path(Environment("ORV_WINE_PREFIX")) / "drive_c" / "users";
    std::error_code error;
    // With the error_code overload, a missing users folder ends the loop at once instead of
    // throwing, so the result is empty.
    for (const std::filesystem::directory_entry& user : std::filesystem::directory_iterator(users, error))
        if (std::filesystem::exists(user.path() / "AppData" / "Roaming"))
            return user.path();
    return {};
}

std::filesystem::path Wine_Programs_Menu()
{
    const std::filesystem::path user = Wine_User_Folder();
    const std::filesystem::path menu = user / "AppData" / "Roaming" / "Microsoft" / "Windows" / "Start Menu" / "Programs";
    // An empty user would make the menu path relative, so both are tested before it is returned.
    return !user.empty() && std::filesystem::exists(menu) ? menu : std::filesystem::path();
}

const std::string Hello_Cmd = "@echo off\r\n"
                              "if \"%1\"==\"--installed\" echo hello.cmd ran> \"%~dp0installed.txt\"\r\n";

std::string File_Text(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
