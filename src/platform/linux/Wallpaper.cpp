#include "platform/os/Wallpaper.h"

#include "platform/File_Primitives.h"
#include "platform/Paths.h"
#include "platform/os/Instance_Lock.h"
#include "platform/os/Os_Spawn.h"
#include "platform/linux/X11_Wallpaper.h"
#include "platform/os/Startup_Checks.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Command = std::vector<std::string>;

// A gsettings key that holds the desktop picture.
struct TqPicture_Key {
    const char* Desktop;  // as named in $XDG_CURRENT_DESKTOP
    const char* Schema;
    const char* Key;
};

constexpr TqPicture_Key Picture_Keys[] = {
    {"GNOME", "org.gnome.desktop.background", "picture-uri"},
    {"GNOME", "org.gnome.desktop.background", "picture-uri-dark"},
    {"Unity", "org.gnome.desktop.background", "picture-uri"},
    {"X-Cinnamon", "org.cinnamon.desktop.background", "picture-uri"},
    {"MATE", "org.mate.background", "picture-filename"},
};

// The restore line of the root window's background, which the X server keeps for the session only.
const Command Root_Restore{"x11-root"};

bool Desktop_Is(const char* name)
{
    const char* desktops = std::getenv("XDG_CURRENT_DESKTOP");
    if (!desktops)
        return false;
    const std::string list = std::string(":") + desktops + ":";
    return list.find(std::string(":") + name + ":") != std::string::npos;
}

std::string Run(const Command& command)
{
    std::string output;
    int code = -1;
    if (!Os_Run_Capture(command, output, code) || code != 0)
        return {};
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    return output;
}

// The file of the commands that put back what this program (by its path) removed: one command a line,
// its words separated by tabs.
std::string Restore_File()
{
    const std::u16string folder = Runtime_Folder();
    return folder.empty() ? std::string() : Os_Path(folder + u"wallpaper-" + Instance_Name(Program_Path()) + u".restore");
}

std::vector<Command> Saved_Commands()
{
    std::vector<Command> commands;
    const std::string file = Restore_File();
    std::ifstream in(file.empty() ? "/nonexistent" : file);
    for (std::string line; std::getline(in, line);) {
        Command command;
        std::stringstream words(line);
        for (std::string word; std::getline(words, word, '\t');)
            command.push_back(word);
        if (!command.empty())
            commands.push_back(std::move(command));
    }
    return commands;
}

// Adds a command to the file and flushes it to the disk; false when it cannot be kept, and then the
// change it would undo must not be made. A command already kept is not kept twice: the first one
// holds the value from before the first removal.
bool Keep(const Command& command)
{
    for (const Command& saved : Saved_Commands())
        if (saved == command || (saved.size() == command.size() && saved.size() > 1 &&
                                 std::equal(saved.begin(), saved.end() - 1, command.begin())))
            return true;
    std::string line;
    for (const std::string& word : command) {
        if (word.find_first_of("\t\r\n") != std::string::npos)
            return false;
        line += (line.empty() ? "" : "\t") + word;
    }
    line += "\n";
    const std::string file = Restore_File();
    const int fd = file.empty() ? -1 : open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    const bool kept = Os_Write_All(fd, line.data(), line.size()) && fsync(fd) == 0;
    close(fd);
    return kept;
}

// Empties a setting once what puts it back is kept.
void Empty_Setting(const Command& get, Command set, const std::string& empty)
{
    const std::string current = Run(get);
    if (current.empty() || current == empty)
        return;
    set.push_back(current);
    if (!Keep(set))
        return;
    set.back() = empty;
    Run(set);
}

// gsettings: each key of the desktop emptied. False when the desktop has no such keys.
bool Remove_Gsettings_Picture()
{
    bool known = false;
    for (const TqPicture_Key& key : Picture_Keys) {
        if (!Desktop_Is(key.Desktop))
            continue;
        known = true;
        Empty_Setting({"gsettings", "get", key.Schema, key.Key}, {"gsettings", "set", key.Schema, key.Key}, "''");
    }
    return known;
}

// XFCE keeps one picture per monitor and workspace, each an xfconf property ending in "last-image".
bool Remove_Xfce_Picture()
{
    if (!Desktop_Is("XFCE"))
        return false;
    std::stringstream list(Run({"xfconf-query", "-c", "xfce4-desktop", "-l"}));
    for (std::string property; std::getline(list, property);)
        if (property.ends_with("last-image"))
            Empty_Setting({"xfconf-query", "-c", "xfce4-desktop", "-p", property},
                          {"xfconf-query", "-c", "xfce4-desktop", "-p", property, "-s"}, "");
    return true;
}

void Restore_Saved()
{
    const std::vector<Command> commands = Saved_Commands();
    for (const Command& command : commands) {
        if (command == Root_Restore)
            Os_Root_Background(false);
        else if (command[0] == "gsettings" || command[0] == "xfconf-query")
            Run(command);
    }
    if (!commands.empty())
        unlink(Restore_File().c_str());
}

}  // namespace

void Desktop_Wallpaper(bool restore)
{
    try {
        if (restore)
            Restore_Saved();
        else if (!Remove_Gsettings_Picture() && !Remove_Xfce_Picture() && Keep(Root_Restore))
            Os_Root_Background(true);
    } catch (...) {
    }
}
