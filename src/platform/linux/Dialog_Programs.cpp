/*
 * Runs a desktop dialog program, zenity or kdialog, for file, folder and colour dialogs.
 * Desktop_Dialog_Host picks the program when a display is present and otherwise uses the
 * framework's own dialogs. TqDialog_Program_Host runs each dialog as one process through Ask and
 * parses what it printed. The two subclasses only build command lines, so both must make their
 * program print one path per line, or a colour as "#RRGGBB" or "rgb(R,G,B)".
 */
#include "platform/os/Desktop_Dialogs.h"

#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/os/Os_Spawn.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// "All|*.txt;*.csv" as the patterns "*.txt *.csv" and the name "All".
std::pair<std::string, std::string> Filter_Parts(std::u16string_view filter)
{
    const size_t bar = filter.find(u'|');
    // Without a bar, the whole filter is the name and the pattern is "*": "Text" gives "Text" and
    // "*".
    std::u16string patterns(bar == std::u16string_view::npos ? u"*" : filter.substr(bar + 1));
    Replace_All(u";", u" ", patterns);
    // The name comes first in the pair and the patterns second, both converted to OS strings.
    return {Os_Path(filter.substr(0, bar)), Os_Path(patterns)};
}

// The program's answer: its output without the last line break, when it ended with code 0.
bool Ask(const std::vector<std::string>& command, std::string& answer)
{
    int code = -1;
    if (!Os_Run_Capture(command, answer, code) || code != 0)
        return false;
    // Trailing CR and LF are stripped. An empty answer counts as failure, so every caller can rely
    // on a non-empty answer.
    while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r'))
        answer.pop_back();
    return !answer.empty();
}

std::vector<std::u16string> Lines_Of(const std::string& text)
{
    std::vector<std::u16string> lines;
    size_t start = 0;
    // Splits on line feeds and drops empty lines, so "a\n\nb" gives "a" and "b". The end is
    // clamped to the size, so the last line needs no line feed.
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        if (end > start)
            lines.push_back(From_Os_Path(text.substr(start, end - start)));
        start = end + 1;
    }
    return lines;
}

// "#RRGGBB" of a 0x00BBGGRR colour.
std::string Colour_Hex(TColor colour)
{
    char text[16];
    // Example: 0x00336699 gives "#996633".
    std::snprintf(text, sizeof text, "#%02X%02X%02X", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    return text;
}

// A desktop dialog program: each dialog is one run that prints the answer and ends with code 0.
class TqDialog_Program_Host : public TqFile_Dialog_Host {
public:
    bool Open_File(const TqOpen_File_Request& request, std::vector<std::u16string>& files) override
    {
        std::string answer;
        if (!Ask(Open_Command(request), answer))
            return false;
        // If no non-empty line is left, no file was chosen.
        files = Lines_Of(answer);
        return !files.empty();
    }
    bool Save_File(const TqSave_File_Request& request, std::u16string& file) override
    {
        std::string answer;
        if (!Ask(Save_Command(request), answer))
            return false;
        // Ask has already refused an empty answer, so the name here is never empty.
        file = From_Os_Path(answer);
        return true;
    }
    bool Pick_Folder(std::u16string& folder, std::u16string_view caption, const void*) override
    {
        std::string answer;
        if (!Ask(Folder_Command(folder, caption), answer))
            return false;
        folder = From_Os_Path(answer);
        return true;
    }
    // The answer is "#RRGGBB" or "rgb(R,G,B)".
    bool Choose_Color(TColor& colour) override
    {
        std::string answer;
        unsigned red = 0, green = 0, blue = 0;
        // The rgb() form is tried first, then hex with two digits per channel. Each channel is
        // capped at 255 before it is packed as 0x00BBGGRR; for example, "#FF8000" gives
        // 0x000080FF.
        if (!Ask(Colour_Command(Colour_Hex(colour)), answer) ||
            (std::sscanf(answer.c_str(), "rgb(%u,%u,%u)", &red, &green, &blue) != 3 &&
             std::sscanf(answer.c_str(), "#%2x%2x%2x", &red, &green, &blue) != 3))
            return false;
        colour = (std::min(blue, 255u) << 16) | (std::min(green, 255u) << 8) | std::min(red, 255u);
        return true;
    }

protected:
    // The constructor is protected, so only subclasses are built. They supply the four command
    // builders, and the program is the path found for it.
    explicit TqDialog_Program_Host(std::string program) : Program_(std::move(program)) {}
    virtual std::vector<std::string> Open_Command(const TqOpen_File_Request& request) const = 0;
    virtual std::vector<std::string> Save_Command(const TqSave_File_Request& request) const = 0;
    virtual std::vector<std::string> Folder_Command(const std::u16string& folder, std::u16string_view caption) const = 0;
    virtual std::vector<std::string> Colour_Command(const std::string& start) const = 0;

    // Path of the dialog program; it is the first word of every command.
    std::string Program_;
};

class TqZenity_Host final : public TqDialog_Program_Host {
public:
    explicit TqZenity_Host(std::string program) : TqDialog_Program_Host(std::move(program)) {}

private:
    std::vector<std::string> Open_Command(const TqOpen_File_Request& request) const override
    {
        const auto [name, patterns] = Filter_Parts(request.Filter);
        // The newline separator makes --multiple print one path per line, the form Lines_Of
        // splits.
        std::vector<std::string> command{Program_, "--file-selection", "--title=" + Os_Path(request.Title),
                                         "--file-filter=" + name + " | " + patterns, "--separator=\n"};
        if (request.Multiple)
            command.push_back("--multiple");
        // With no folder the option is left out; otherwise the folder, passed through
        // Add_Backslash, is where the dialog starts.
        if (!request.Folder.empty())
            command.push_back("--filename=" + Os_Path(Add_Backslash(request.Folder)));
        return command;
    }
    std::vector<std::string> Save_Command(const TqSave_File_Request& request) const override
    {
        const auto [name, patterns] = Filter_Parts(request.Filter);
        std::vector<std::string> command{Program_, "--file-selection", "--save", "--title=" + Os_Path(request.Title),
                                         "--file-filter=" + name + " | " + patterns,
                                         "--filename=" + Os_Path(Add_Backslash(request.Folder) + request.File_Name)};
        if (request.Confirm_Overwrite)
            command.push_back("--confirm-overwrite");
        return command;
    }
    std::vector<std::string> Folder_Command(const std::u16string& folder, std::u16string_view caption) const override
    {
        std::vector<std::string> command{Program_, "--file-selection", "--directory", "--title=" + Os_Path(caption)};
        if (!folder.empty())
            command.push_back("--filename=" + Os_Path(Add_Backslash(folder)));
        return command;
    }
    std::vector<std::string> Colour_Command(const std::string& start) const override
    {
        return {Program_, "--color-selection", "--color=" + start};
    }
};

class TqKdialog_Host final : public TqDialog_Program_Host {
public:
    explicit TqKdialog_Host(std::string program) : TqDialog_Program_Host(std::move(program)) {}

private:
    std::vector<std::string> Open_Command(const TqOpen_File_Request& request) const override
    {
        const auto [name, patterns] = Filter_Parts(request.Filter);
        // kdialog takes the start folder as a positional argument ("." when none) and the filter
        // as patterns, bar, name, the reverse of the order Filter_Parts returns.
        std::vector<std::string> command{Program_, "--title", Os_Path(request.Title), "--getopenfilename",
                                         Os_Path(request.Folder.empty() ? u"." : request.Folder), patterns + "|" + name};
        // --separate-output prints each chosen path on its own line for Lines_Of.
        if (request.Multiple)
            command.insert(command.end(), {"--multiple", "--separate-output"});
        return command;
    }
    std::vector<std::string> Save_Command(const TqSave_File_Request& request) const override
    {
        const auto [name, patterns] = Filter_Parts(request.Filter);
        return {Program_, "--title", Os_Path(request.Title), "--getsavefilename",
                Os_Path(Add_Backslash(request.Folder) + request.File_Name), patterns + "|" + name};
    }
    std::vector<std::string> Folder_Command(const std::u16string& folder, std::u16string_view caption) const override
    {
        return {Program_, "--title", Os_Path(caption), "--getexistingdirectory", Os_Path(folder.empty() ? u"." : folder)};
    }
    std::vector<std::string> Colour_Command(const std::string& start) const override
    {
        // --default passes the starting colour as "#RRGGBB" from Colour_Hex.
        return {Program_, "--getcolor", "--default", start};
    }
};

bool Display_Present()
{
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // Either an X or a Wayland display counts, if its variable is set and non-empty.
    return (x && x[0]) || (wayland && wayland[0]);
}

}  // namespace

std::shared_ptr<TqFile_Dialog_Host> Desktop_Dialog_Host()
{
    // zenity is preferred when both are installed; without a display or either program, the
    // framework's dialogs are used.
    if (Display_Present()) {
        if (std::string zenity = Os_Find_Program("zenity"); !zenity.empty())
            return std::make_shared<TqZenity_Host>(zenity);
        if (std::string kdialog = Os_Find_Program("kdialog"); !kdialog.empty())
            return std::make_shared<TqKdialog_Host>(kdialog);
    }
    return Framework_Dialog_Host();
}
