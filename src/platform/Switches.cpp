/*
 * Reads switches from one cached command line. Command_Line builds that text from the process
 * arguments on first use, under a mutex, unless Set_Command_Line stored one first. Each query
 * strips the program path from a copy and searches the rest as plain text, so a switch is matched
 * anywhere in the text, not argument by argument.
 */
#include "platform/Switches.h"

#include "platform/Process_Arguments.h"
#include "platform/Text.h"
#include "platform/Unicode.h"

#include <mutex>
#include <optional>

namespace {

// Guards command_line, which both Command_Line and Set_Command_Line may write.
std::mutex line_mutex;
std::optional<std::u16string> command_line;

// The part of the command line after the program path.
std::u16string Arguments_Text()
{
    std::u16string line = Command_Line();
    size_t end = 0;
    // A quoted program path ends at its closing quote, so spaces inside it do not cut it short;
    // otherwise the path ends at the first space. The result keeps that space: "orv -support"
    // gives " -support".
    if (!line.empty() && line[0] == u'"') {
        end = line.find(u'"', 1);
        end = end == std::u16string::npos ? line.size() : end + 1;
    } else {
        end = line.find(u' ');
        end = end == std::u16string::npos ? line.size() : end;
    }
    return line.substr(end);
}

}  // namespace

bool Switch_Present(std::u16string_view name)
{
    if (name.empty())
        return false;
    std::u16string arguments = Arguments_Text();
    return Contains_Text(u"-" + std::u16string(name), arguments) || Contains_Text(u"/" + std::u16string(name), arguments);
}

std::u16string Switch_Value(std::u16string_view name)
{
    if (name.empty())
        return {};
    std::u16string arguments = Arguments_Text();
    // The position is read as 1-based, with 0 for not found. In ` Profile="My Office"` it is 2, so
    // start = 1 + 7 + 1 = 9, the quote; the value then runs from 10 up to the closing quote: "My
    // Office".
    int at = Text_Pos(std::u16string(name) + u"=", arguments);
    if (at == 0)
        return {};
    size_t start = size_t(at - 1) + name.size() + 1;
    char16_t stop = u' ';
    if (start < arguments.size() && arguments[start] == u'"') {
        stop = u'"';
        ++start;
    }
    size_t end = arguments.find(stop, start);
    // Without a stop character, an npos length takes the rest of the text.
    return arguments.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
}

std::u16string Command_Line()
{
    std::lock_guard<std::mutex> lock(line_mutex);
    if (!command_line)
        command_line = Command_Line_From_Arguments(Process_Arguments());
    return *command_line;
}

void Set_Command_Line(std::u16string_view text)
{
    std::lock_guard<std::mutex> lock(line_mutex);
    command_line = std::u16string(text);
}

std::u16string Command_Line_From_Arguments(const std::vector<std::string>& arguments)
{
    std::u16string line;
    for (const std::string& argument : arguments) {
        if (!line.empty())
            line.push_back(u' ');
        std::u16string wide = Utf8_To_Wide(argument);
        if (wide.find(u' ') == std::u16string::npos) {
            line += wide;
            continue;
        }
        // name=value keeps its name outside the quotes, as it would be typed: Profile="My Office".
        size_t equals = wide.find(u'=');
        size_t cut = equals == std::u16string::npos ? 0 : equals + 1;
        line += wide.substr(0, cut) + u"\"" + wide.substr(cut) + u"\"";
    }
    return line;
}
