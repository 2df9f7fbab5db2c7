// orv-cli users, send, listen: the messaging channel of a logged-in user. Messages carry 8-bit text
// in the system's code page; listen prints each as "TYPE<TAB>text", or, when the content is not
// printable text, as its size and its first bytes in hex.

#include "tools/cli/Cli_Connection.h"

#include "platform/TqApplication.h"
#include "platform/Unicode.h"

#include <atomic>
#include <charconv>
#include <csignal>
#include <cstdio>

namespace {

// Binary content longer than this many bytes is cut short and marked with "...".
constexpr size_t Hex_Shown = 32;

// Atomic because the signal handler sets it while the message loop reads it.
std::atomic<bool> Stop_Listening{false};

void On_Stop_Signal(int)
{
    Stop_Listening = true;
}

// Control bytes other than TAB, CR and LF, and DEL, mark the content as binary. Bytes of 0x80 and
// above count as printable code-page text, and empty content is printable.
bool Printable(const std::string& bytes)
{
    for (unsigned char c : bytes)
        if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F)
            return false;
    return true;
}

std::string Message_Line(uint8_t type, const std::string& content)
{
    // The type is printed in decimal, followed by a TAB.
    std::string line = std::to_string(type) + "\t";
    if (Printable(content))
        return line + Wide_To_Utf8(From_Ansi(content));
    // For type 7 and the bytes 01 AB 10, the line is "7\t[3 bytes] 01ab10". Each byte becomes two
    // lowercase hex digits with no separators, and a single space comes only before the first
    // pair.
    line += "[" + std::to_string(content.size()) + " bytes]";
    static const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < content.size() && i < Hex_Shown; ++i) {
        line += i == 0 ? " " : "";
        line += digits[uint8_t(content[i]) >> 4];
        line += digits[uint8_t(content[i]) & 15];
    }
    return line + (content.size() > Hex_Shown ? "..." : "");
}

int Users(const Cli_Command& command, const Cli_Args& args)
{
    if (!args.empty())
        return Cli_Usage(command);
    Cli_Connection connection;
    const auto ask = [](TqDB_Client& client) {
        // The result is read afterwards from the client's Last_Online_Users_List, not from this
        // call.
        client.Get_Online_Users_List(u"");
        return true;
    };
    if (const int status = connection.Run_Batch(Cli_Login::Login_Connection, ask, "the online users list failed"))
        return status;
    const TqStringList& users = connection.Client().Last_Online_Users_List;
    // Empty entries of the list are skipped.
    for (int i = 0; i < users.Data_RowCount(); ++i)
        if (!users.GetStringItem(i).empty())
            std::printf("%s\n", Wide_To_Utf8(users.GetStringItem(i)).c_str());
    return 0;
}

int Send(const Cli_Command& command, const Cli_Args& args)
{
    if (args.size() != 3)
        return Cli_Usage(command);
    unsigned type = 0;
    const std::string& type_text = args[1];
    // from_chars takes no sign or spaces, and the end check rejects trailing text. "7x" fails, and
    // "256" parses but is over 255.
    const auto [end, error] = std::from_chars(type_text.data(), type_text.data() + type_text.size(), type);
    if (error != std::errc() || end != type_text.data() + type_text.size() || type > 255)
        return Cli_Fail("message type \"" + type_text + "\" is not 0..255");
    // The 1..16384 limit counts bytes after conversion to the code page, not the UTF-8 bytes of
    // the argument.
    const std::string content = To_Ansi(Utf8_To_Wide(args[2]));
    if (content.empty() || content.size() > 16384)
        return Cli_Fail("a message holds 1 to 16384 bytes");
    Cli_Connection connection;
    if (!connection.Connect(Cli_Login::Login_Connection))
        return connection.Fail("cannot log in");
    TqDB_Client& client = connection.Client();
    client.SendMessageAnsiText(Utf8_To_Wide(args[0]), uint8_t(type), content);
    // A connection still up is the only sign of success; delivery itself is not confirmed.
    if (!client.Connected_To_Server())
        return connection.Fail("the message to \"" + args[0] + "\" could not be sent");
    return 0;
}

int Listen(const Cli_Command& command, const Cli_Args& args)
{
    if (!args.empty())
        return Cli_Usage(command);
    Cli_Connection connection;
    if (!connection.Connect(Cli_Login::Login_Connection))
        return connection.Fail("cannot log in");
    TqDB_Client& client = connection.Client();
    // Flushing after each message lets a reader at the other end of a pipe see it at once.
    client.New_Message = [](uint8_t type, TqMemoryStream& source) {
        const std::string content(reinterpret_cast<const char*>(source.Memory()), size_t(source.Size()));
        std::printf("%s\n", Message_Line(type, content).c_str());
        std::fflush(stdout);
    };
    client.Server_DisConnected = [](TComponent*) { std::fprintf(stderr, "disconnected from the server\n"); };
    client.Server_ReConnected = [](TComponent*) { std::fprintf(stderr, "connected again\n"); };
    // The handlers are installed only after login, so Ctrl-C during login keeps its default
    // effect. The loop then runs the message loop in 100 ms turns until the flag is set.
    std::signal(SIGINT, On_Stop_Signal);
    std::signal(SIGTERM, On_Stop_Signal);
    std::fprintf(stderr, "listening as %s in \"%s\" (Ctrl-C stops)\n", Wide_To_Utf8(client.UserName).c_str(),
                 Wide_To_Utf8(client.Profile_DB_Folder).c_str());
    // In short turns: a signal does not wake the message loop.
    while (!Stop_Listening)
        Application().Run_Until([] { return Stop_Listening.load(); }, 100);
    return 0;
}

const Cli_Command Users_Spec{"users", "", "print the login names of the users online in the folder",
                             [](const Cli_Args& args) { return Users(Users_Spec, args); }};
const Cli_Command Send_Spec{"send", "USER TYPE TEXT", "send TEXT as a message of TYPE (0..255) to USER (delivered only while USER is online)",
                            [](const Cli_Args& args) { return Send(Send_Spec, args); }};
const Cli_Command Listen_Spec{"listen", "", "print each message received as TYPE<TAB>TEXT until interrupted",
                              [](const Cli_Args& args) { return Listen(Listen_Spec, args); }};

const Cli_Registrar Users_Registrar(Users_Spec);
const Cli_Registrar Send_Registrar(Send_Spec);
const Cli_Registrar Listen_Registrar(Listen_Spec);

}  // namespace
