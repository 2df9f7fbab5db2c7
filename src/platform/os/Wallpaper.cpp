/*
 * Removes or puts back the desktop picture by running the desktop's own tools. The gsettings keys
 * of desktops named in XDG_CURRENT_DESKTOP are tried first, then XFCE's xfconf properties, and the
 * X root background only when neither applies. Old values live in one process-wide map keyed by
 * setting: removal fills it and restore empties it, so a restore sets back only what that map
 * holds. A tool that fails gives an empty answer, not an error.
 */
#include "platform/os/Wallpaper.h"

#include "platform/os/Os_Spawn.h"
#include "platform/os/Os_Wallpaper.h"

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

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

// What was removed, to put back: setting (schema + key, or an xfconf property) -> its old value.
std::map<std::string, std::string>& Removed()
{
    static std::map<std::string, std::string> removed;
    return removed;
}

bool Desktop_Is(const char* name)
{
    const char* desktops = std::getenv("XDG_CURRENT_DESKTOP");
    if (!desktops)
        return false;
    // Colons around both sides match whole entries only: "ubuntu:GNOME" becomes ":ubuntu:GNOME:",
    // which contains ":GNOME:" but not ":GNOM:".
    const std::string list = std::string(":") + desktops + ":";
    return list.find(std::string(":") + name + ":") != std::string::npos;
}

std::string Run(const std::vector<std::string>& command)
{
    std::string output;
    int code = -1;
    // A tool that cannot run or exits non-zero yields an empty string, which callers take as no
    // value.
    if (!Os_Run_Capture(command, output, code) || code != 0)
        return {};
    // Trailing line ends are stripped so the value read can be handed back unchanged to a later
    // set command.
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    return output;
}

// gsettings: remembers and empties each key, or sets back what was remembered. True when the desktop
// has such keys.
bool Gsettings_Wallpaper(bool restore)
{
    bool known = false;
    for (const TqPicture_Key& key : Picture_Keys) {
        if (!Desktop_Is(key.Desktop))
            continue;
        known = true;
        const std::string setting = std::string(key.Schema) + " " + key.Key;
        if (restore) {
            // Only remembered keys are set back, and erasing them makes a second restore do
            // nothing.
            if (auto saved = Removed().find(setting); saved != Removed().end()) {
                Run({"gsettings", "set", key.Schema, key.Key, saved->second});
                Removed().erase(saved);
            }
            continue;
        }
        const std::string current = Run({"gsettings", "get", key.Schema, key.Key});
        // An empty or unreadable value is neither remembered nor cleared, so that key stays as it
        // is.
        if (current.empty())
            continue;
        // try_emplace keeps the first value remembered, so a second removal cannot replace the
        // real picture with the emptied ''.
        Removed().try_emplace(setting, current);
        Run({"gsettings", "set", key.Schema, key.Key, "''"});
    }
    return known;
}

// XFCE keeps one picture per monitor and workspace, each an xfconf property ending in "last-image".
bool Xfce_Wallpaper(bool restore)
{
    if (!Desktop_Is("XFCE"))
        return false;
    const std::string list = Run({"xfconf-query", "-c", "xfce4-desktop", "-l"});
    size_t start = 0;
    while (start < list.size()) {
        // The last line may lack a newline; find then gives npos, which is clamped to the list's
        // size.
        const size_t end = std::min(list.find('\n', start), list.size());
        const std::string property = list.substr(start, end - start);
        start = end + 1;
        if (!property.ends_with("last-image"))
            continue;
        const std::string setting = "xfce4-desktop " + property;
        if (restore) {
            if (auto saved = Removed().find(setting); saved != Removed().end()) {
                Run({"xfconf-query", "-c", "xfce4-desktop", "-p", property, "-s", saved->second});
                Removed().erase(saved);
            }
        } else {
            // Unlike the gsettings path, the value is remembered even when the query answered
            // empty.
            Removed().try_emplace(setting, Run({"xfconf-query", "-c", "xfce4-desktop", "-p", property}));
            Run({"xfconf-query", "-c", "xfce4-desktop", "-p", property, "-s", ""});
        }
    }
    return true;
}

}  // namespace

void Desktop_Wallpaper(bool restore)
{
    // Any exception from building strings or running tools is swallowed, so the caller never sees
    // one.
    try {
        // The XFCE path runs only when no gsettings key matched, and the root background is
        // touched only when neither path applied.
        if (!Gsettings_Wallpaper(restore) && !Xfce_Wallpaper(restore))
            Os_Root_Background(!restore);
    } catch (...) {
    }
}
