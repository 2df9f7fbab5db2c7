/*
 * Finds the command that opens a file in the desktop's default application for its type.
 * Os_Editor_Command asks xdg-mime for the file's type, then for that type's default desktop entry
 * name. It looks for that entry in the applications folders in order and turns the first Exec
 * value it finds into an argument list with Exec_Arguments.
 */
#include "platform/linux/Desktop_Editor.h"

#include "platform/os/Os_Spawn.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// A helper's first output line; empty when it failed.
std::string First_Line(const std::vector<std::string>& command)
{
    std::string output;
    int code = -1;
    // A failure to run or a nonzero exit code gives empty; output with no line break is returned
    // whole.
    if (!Os_Run_Capture(command, output, code) || code != 0)
        return {};
    return output.substr(0, output.find('\n'));
}

// The folders that hold desktop entries, the user's first.
std::vector<std::string> Application_Folders()
{
    std::vector<std::string> folders;
    const char* data_home = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // The user's folder comes first so that the user's own copy of an entry is the one found. A
    // relative XDG_DATA_HOME falls back to HOME.
    if (data_home && data_home[0] == '/')
        folders.push_back(std::string(data_home) + "/applications/");
    else if (home && home[0] == '/')
        folders.push_back(std::string(home) + "/.local/share/applications/");
    const char* data_dirs = std::getenv("XDG_DATA_DIRS");
    // An unset or empty XDG_DATA_DIRS falls back to the default list, and relative entries are
    // skipped.
    std::stringstream dirs(data_dirs && data_dirs[0] ? data_dirs : "/usr/local/share:/usr/share");
    for (std::string folder; std::getline(dirs, folder, ':');)
        if (!folder.empty() && folder[0] == '/')
            folders.push_back(folder + "/applications/");
    return folders;
}

// The Exec value of an entry's [Desktop Entry] group; empty when there is none.
std::string Exec_Of(const std::string& entry_path)
{
    std::ifstream in(entry_path);
    bool in_entry = false;
    // Each group header switches the state, so only the first Exec line inside the [Desktop Entry]
    // group counts.
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] == '[')
            in_entry = line == "[Desktop Entry]";
        else if (in_entry && line.starts_with("Exec="))
            return line.substr(5);
    }
    return {};
}

bool Is_File_Code(char code) { return code == 'f' || code == 'F' || code == 'u' || code == 'U'; }

}  // namespace

std::vector<std::string> Exec_Arguments(std::string_view exec, const std::string& file)
{
    std::vector<std::string> arguments;
    std::string word;
    bool in_word = false, quoted = false, file_given = false;
    // Example: `app --new "%f"` with the file /tmp/a b gives app, --new and /tmp/a b; a bare `app`
    // gives app followed by the file.
    for (size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        // Backslash escapes count only inside quotes; outside them a backslash stays in the word.
        if (quoted && c == '\\' && i + 1 < exec.size()) {
            word += exec[++i];
        } else if (c == '"') {
            quoted = !quoted;
            in_word = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (in_word)
                arguments.push_back(word);
            word.clear();
            in_word = false;
        } else if (c == '%' && i + 1 < exec.size()) {
            const char code = exec[++i];
            if (code == '%')
                word += '%';
            else if (Is_File_Code(code))
                word += file, file_given = true;
            in_word = in_word || code == '%' || Is_File_Code(code);
        } else {
            word += c;
            in_word = true;
        }
    }
    if (quoted)
        return {};
    if (in_word)
        arguments.push_back(word);
    // A command with no file code still gets the file as its last argument; an Exec value of only
    // blanks stays empty.
    if (!arguments.empty() && !file_given)
        arguments.push_back(file);
    return arguments;
}

std::vector<std::string> Os_Editor_Command(const std::string& path)
{
    const std::string type = First_Line({"xdg-mime", "query", "filetype", path});
    const std::string entry = type.empty() ? std::string() : First_Line({"xdg-mime", "query", "default", type});
    // An entry name containing a slash is refused, so the lookup stays inside the applications
    // folders.
    if (entry.empty() || entry.find('/') != std::string::npos)
        return {};
    // The first folder whose entry has an Exec value wins; a missing entry, or one without Exec,
    // lets the search go on.
    for (const std::string& folder : Application_Folders())
        if (const std::string exec = Exec_Of(folder + entry); !exec.empty())
            return Exec_Arguments(exec, path);
    return {};
}
