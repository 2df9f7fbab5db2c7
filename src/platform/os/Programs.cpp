/*
 * Starts documents, programs and command lines through Os_Shell_Start, and builds the address of a
 * chat page from a phone number. Open_Document, ExecAppl and Run_Command_Line catch every
 * exception and answer false, so a failed start never escapes to their callers. ExecAppl resolves
 * the file against a working folder and can wait on what it started while the application's
 * messages keep flowing. Run_Command_Line splits a command text into program and parameters before
 * starting it.
 */
#include "platform/os/Programs.h"

#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/TqApplication.h"
#include "platform/Unicode.h"
#include "platform/os/Os_Shell.h"

#include <cctype>
#include <chrono>

namespace {

constexpr size_t Shortest_Command = 5;
constexpr auto Wait_Step = std::chrono::milliseconds(330);
constexpr std::u16string_view Chat_Address = u"https://api.whatsapp.com/send";

// Encodes the UTF-8 bytes of the text, keeping letters, digits and "-_.~" and writing every other
// byte as "%" plus two upper-case hex digits. For example, "&" (0x26) becomes "%26" and a space
// becomes "%20".
std::u16string Percent_Encoded(std::u16string_view text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::u16string out;
    for (unsigned char byte : Wide_To_Utf8(text)) {
        if (std::isalnum(byte) || byte == '-' || byte == '_' || byte == '.' || byte == '~') {
            out.push_back(char16_t(byte));
        } else {
            out.push_back(u'%');
            out.push_back(char16_t(hex[byte >> 4]));
            out.push_back(char16_t(hex[byte & 15]));
        }
    }
    return out;
}

}  // namespace

bool Open_Document(std::u16string_view file, std::u16string_view parameters)
{
    try {
        // The returned unique_ptr converts to true only when a start object came back.
        return !file.empty() && Os_Shell_Start(u"open", file, parameters, {}, false);
    } catch (...) {
        return false;
    }
}

bool ExecAppl(std::u16string_view folder, std::u16string_view file, std::u16string_view parameters, bool log,
              bool hidden, bool edit, int wait_seconds)
{
    try {
        // The folder always ends with a delimiter, so a bare file name can be appended to it
        // directly.
        const std::u16string work_folder = Add_Backslash(folder.empty() ? Program_Folder() : std::u16string(folder));
        // Any slash or backslash marks the file as already holding a folder, so it is used as
        // given and not joined to the working folder.
        const bool has_folder = file.find_first_of(u"\\/") != std::u16string_view::npos;
        const std::u16string path = has_folder ? std::u16string(file) : work_folder + std::u16string(file);
        if (log) {
            Write_Log(u"\"ExecAppl\" FN=" + path + u" EditMode=" + (edit ? u"Yes" : u"No") + u" Hidden=" +
                      (hidden ? u"Yes" : u"No"));
            if (!parameters.empty())
                Write_Log(parameters);
        }
        const auto started = Os_Shell_Start(edit ? u"edit" : u"open", path, parameters, work_folder, hidden);
        if (!started)
            return false;
        // There are three steps of up to 330 ms per second. For example, wait_seconds 2 gives 6
        // steps, about 2 s, and 0 or a negative value skips waiting. Messages are processed before
        // each step so the interface stays responsive.
        for (int step = 0; step < wait_seconds * 3; ++step) {
            Application().Process_Messages();
            if (started->Ended_Within(Wait_Step))
                break;
        }
        // The result is true once the start succeeded, whether or not the program ended within the
        // wait.
        return true;
    } catch (...) {
        return false;
    }
}

bool Run_Command_Line(std::u16string_view command, std::u16string_view folder, std::u16string_view verb)
{
    if (command.size() < Shortest_Command || verb.empty())
        return false;
    try {
        std::u16string_view program, parameters;
        if (command[0] == u'"') {
            // The search for the closing quote starts at index 2, so a quoted program holds at
            // least one character. For example, "\"a b\" -x" gives program "a b" and parameters "
            // -x".
            const size_t close = command.find(u'"', 2);
            if (close == std::u16string_view::npos)
                return false;
            program = command.substr(1, close - 1);
            parameters = command.substr(close + 1);
        } else {
            // The search for a space starts at index 1. For example, "prog -a" gives program
            // "prog" and parameters "-a", and a command without a space is all program with empty
            // parameters.
            const size_t space = command.find(u' ', 1);
            program = command.substr(0, space);
            parameters = space == std::u16string_view::npos ? std::u16string_view() : command.substr(space + 1);
        }
        const std::u16string clean_program = Clean_White_Space(program);
        const std::u16string clean_parameters = Trim_Below(Clean_White_Space(parameters), 33);
        // An empty folder falls back to the folder of the program itself.
        const std::u16string work_folder = folder.empty() ? Folder_Of(clean_program) : std::u16string(folder);
        return Os_Shell_Start(verb, clean_program, clean_parameters, work_folder, false) != nullptr;
    } catch (...) {
        return false;
    }
}

std::u16string WhatsApp_Number(std::u16string_view phone)
{
    // For example, "0612 345 678" keeps "0612345678" and then drops the leading 0 to get
    // "612345678". Being nine digits and not international, it gets the prefix, so prefix 31 gives
    // "31612345678".
    std::u16string number = Digits_Only(phone, u"*");
    if (!number.empty() && number[0] == u'0')
        number.erase(0, 1);
    const bool international = Trim_Below(phone, 33).starts_with(u'+') || number.find(u'*') != std::u16string::npos;
    // A prefix of 0 means no default prefix is set, so short numbers stay as they are.
    const uint16_t prefix = Settings().Dialling_Prefix;
    // Numbers longer than nine digits are taken to be international already and are left alone.
    if (!number.empty() && !international && prefix != 0 && number.size() <= 9)
        number = Integer_Text(prefix) + number;
    return number;
}

void Open_WhatsApp_Chat(std::u16string_view phone, std::u16string_view text)
{
    const std::u16string number = WhatsApp_Number(phone);
    // A phone number without digits or "*" opens nothing.
    if (number.empty())
        return;
    // The text is percent-encoded: as it stood, an "&" or "#" in it cut the message short.
    Open_Document(std::u16string(Chat_Address) + u"?phone=" + number + u"&text=" + Percent_Encoded(text));
}
