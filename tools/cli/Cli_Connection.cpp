/*
 * Parses the global options at the front of the command line into one shared Cli_Options, then
 * builds a server client from them. The constructor turns the supervisor and wire options into
 * switches on a built command line and sends the client's status messages to On_Status. Connect
 * logs in with --profile, as the supervisor's own client, or with a support profile downloaded
 * into a private temporary folder. Run_Batch connects, lets the caller queue requests and executes
 * them; Fail builds one error line from the first reported error and the server asked. The
 * constructor reads the options as they stand when it runs.
 */
#include "tools/cli/Cli_Connection.h"

#include "client/Built_In_Identity.h"
#include "client/Connection_Settings.h"
#include "data/App_Schema.h"
#include "platform/Fs_Path.h"
#include "platform/Paths.h"
#include "platform/Private_Temp_Folder.h"
#include "platform/Switches.h"
#include "platform/TqApplication.h"
#include "platform/Text.h"
#include "platform/Unicode.h"
#include "server/Server_Names.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Counted in UTF-16 code units of the user name.
constexpr size_t Min_User_Name = 2;

// Splits ADDR[:PORT]; false when the address is empty or the port is not 1..65535.
bool Split_Supervisor(const std::string& text, std::string& address, uint16_t& port)
{
    // The last colon splits, so "host:8080" gives address "host" and port 8080, while "host" alone
    // gives the whole text as address and port 0, meaning no port.
    const size_t colon = text.rfind(':');
    address = text.substr(0, colon);
    port = 0;
    if (colon != std::string::npos) {
        const char* first = text.data() + colon + 1;
        const char* last = text.data() + text.size();
        // from_chars into a uint16_t fails on "70000" (out of range) and on an empty "host:"; end
        // != last rejects "8080x", and port 0 is refused as well.
        const auto [end, error] = std::from_chars(first, last, port);
        if (error != std::errc() || end != last || port == 0)
            return false;
    }
    // Addresses containing a space or a double quote are rejected.
    return !address.empty() && address.find_first_of(" \"") == std::string::npos;
}

// The value of option name at args[i] ("--name VALUE" or "--name=VALUE"); false when args[i] is
// not that option. A missing value leaves value empty and sets missing.
bool Take_Option(const Cli_Args& args, size_t& i, const std::string& name, std::string& value, bool& missing)
{
    const std::string& word = args[i];
    // A prefix test: "--user=bob" gives "bob", while "--user=" gives an empty value without
    // setting missing.
    if (word.rfind(name + "=", 0) == 0) {
        value = word.substr(name.size() + 1);
        return true;
    }
    if (word != name)
        return false;
    // Advancing i consumes the value word, so the caller's loop skips it.
    if (i + 1 < args.size())
        value = args[++i];
    else
        missing = true;
    return true;
}

}  // namespace

Cli_Options& Cli_Global_Options()
{
    // A function-local static: one instance shared by every caller, made on first use.
    static Cli_Options options;
    return options;
}

bool Cli_Take_Global_Options(Cli_Args& args, std::string& problem)
{
    Cli_Options& options = Cli_Global_Options();
    size_t i = 0;
    // Only leading options are taken; the first word that is none of them ends the scan and stays
    // as the command.
    for (; i < args.size(); ++i) {
        bool missing = false;
        // Take_Option may advance i past the option, so its own index is kept for the message.
        const size_t at = i;
        if (args[i] == "--legacy-wire") {
            options.Wire.Legacy_Wire = true;
            continue;
        }
        if (!Take_Option(args, i, "--supervisor", options.Supervisor, missing) &&
            !Take_Option(args, i, "--profile", options.Profile, missing) &&
            !Take_Option(args, i, "--user", options.User, missing) &&
            !Take_Option(args, i, "--ca-file", options.Wire.Ca_File, missing))
            break;
        if (missing) {
            problem = args[at] + " needs a value";
            return false;
        }
    }
    // For ["--user", "bob", "crc"] the scan stops at i = 2 and leaves ["crc"].
    args.erase(args.begin(), args.begin() + long(i));
    std::string address;
    uint16_t port = 0;
    // The split parts are only checked here and thrown away; the constructor splits again.
    if (!options.Supervisor.empty() && !Split_Supervisor(options.Supervisor, address, port)) {
        problem = "--supervisor \"" + options.Supervisor + "\" is not ADDR[:PORT] (PORT 1..65535)";
        return false;
    }
    // The default "orv-cli" passes, while "--user=" or a one-character name fails.
    if (Utf8_To_Wide(options.User).size() < Min_User_Name) {
        problem = "--user needs a name of at least 2 characters";
        return false;
    }
    return true;
}

std::string Cli_Global_Options_Help()
{
    return "  --supervisor ADDR[:PORT]   the supervisor (default: the built-in host); with a PORT, servers are\n"
           "                             asked on that port only (orv-server is supervisor and database server)\n"
           "  --profile FILE             log in with this connection profile (default: the supervisor's own\n"
           "                             client; messages use the support folder's profile from the supervisor)\n"
           "  --user NAME                the login name (default orv-cli)\n"
           "  --ca-file FILE             trust the server certificates this CA issued (the data folder's\n"
           "                             tls/ca.crt), besides the system's trust store\n"
           "  --legacy-wire              speak plain frames to a server that does not speak TLS\n";
}

Cli_Connection::Cli_Connection()
{
    Application();
    Define_App_Schema(schema_);
    // The server client reads its connection switches from the command line: give it exactly the
    // switches the options ask for, never the command's own words.
    const Cli_Options& options = Cli_Global_Options();
    // The built command line starts with the program's own path as argument zero.
    std::vector<std::string> line{Wide_To_Utf8(Program_Path())};
    std::string address;
    uint16_t port = 0;
    // An invalid Supervisor is left out here without a message; Cli_Take_Global_Options reports
    // it.
    if (!options.Supervisor.empty() && Split_Supervisor(options.Supervisor, address, port)) {
        line.push_back("Supervisor=" + options.Supervisor);
        // With a PORT, both ports are set to it, so servers are asked on that port only.
        if (port != 0)
            Set_Server_Ports(port, port);
    }
    Add_Wire_Switches(line, options.Wire);
    // The switches must be set before Read_Connection_Switches reads them.
    Set_Command_Line(Command_Line_From_Arguments(line));
    Read_Connection_Switches();
    client_.Loaded();
    // The last argument of the status callback is ignored.
    client_.rt_SB_Msg_Ptr = [this](TqTable_Statusbar_Msg_Purpose purpose, const std::u16string& note,
                                   double position, double total, const std::u16string&) {
        On_Status(purpose, note, position, total);
    };
}

Cli_Connection::~Cli_Connection()
{
    // Keeps any progress line before logging out.
    End_Progress_Line(true);
    client_.LogOUT();
}

bool Cli_Connection::Connect(Cli_Login login)
{
    const std::string& profile = Cli_Global_Options().Profile;
    // --profile wins over the kind of login asked for.
    if (!profile.empty())
        return Log_In(Utf8_Fs_Path(profile));
    if (login == Cli_Login::Profile_Or_Supervisor) {
        client_.Login_To_Supervisor_Server();
        // On_Status may already have stored the client's own error; the generic message is used
        // only when it has not.
        if (!client_.Connected_To_Server() && error_.empty())
            error_ = "cannot find the supervisor \"" + Supervisor_Address().Host + "\"";
        return client_.Connected_To_Server();
    }
    // The downloaded profile holds the session key: it lives, in a folder only this user may enter,
    // until the login has read it.
    const fs::path folder = Make_Private_Temp_Folder(u"orv-cli-");
    if (folder.empty()) {
        error_ = "cannot make a temporary folder for the support profile";
        return false;
    }
    const fs::path file = folder / "support.orvprofile";
    // Log_In runs only after a successful fetch; the folder and the key file inside it are removed
    // in both cases, with errors ignored.
    const bool ok = Fetch_Support_Profile(file) && Log_In(file);
    std::error_code error;
    fs::remove_all(folder, error);
    return ok;
}

bool Cli_Connection::Log_In(const fs::path& profile)
{
    std::error_code error;
    const fs::path path = fs::absolute(profile, error);
    const std::string name = Wide_To_Utf8(profile.u16string());
    // A missing path or a non-regular file, such as a folder, fails before LogIN is tried.
    if (error || !fs::is_regular_file(path, error)) {
        error_ = "no connection profile " + name;
        return false;
    }
    if (client_.LogIN(path.u16string(), Utf8_To_Wide(Cli_Global_Options().User), std::string()))
        return true;
    if (error_.empty())
        error_ = "cannot read the connection profile " + name;
    return false;
}

bool Cli_Connection::Fetch_Support_Profile(const fs::path& file)
{
    // A separate client for the supervisor; sharing the callback sends its errors to error_ too.
    TqDB_Client supervisor;
    supervisor.rt_SB_Msg_Ptr = client_.rt_SB_Msg_Ptr;
    supervisor.Login_To_Supervisor_Server();
    if (!supervisor.Connected_To_Server()) {
        error_ = "cannot find the supervisor \"" + Supervisor_Address().Host + "\"";
        return false;
    }
    // Drops the pattern's first character and appends the rest to the default support profile's
    // name.
    const std::u16string name = std::u16string(Default_Support_Profile) + std::u16string(Profile_File_Pattern.substr(1));
    supervisor.Reset();
    supervisor.LoadFile(std::u16string(Profiles_Folder), name, file.u16string());
    if (supervisor.Execute() && fs::exists(file))
        return true;
    if (error_.empty())
        error_ = "the supervisor gave no support profile";
    // Recorded so that Fail names the supervisor instead of the login client.
    asked_ = "supervisor " + supervisor.IP_Address() + ":" + std::to_string(supervisor.TCP_Port);
    return false;
}

bool Cli_Connection::Execute()
{
    // Read before executing: when set, Fail reports the error without naming a server.
    refused_ = client_.Critical_Error_Flag;
    return client_.Execute();
}

int Cli_Connection::Run_Batch(Cli_Login login, const std::function<bool(TqDB_Client&)>& queue,
                              const std::string& failed)
{
    if (!Connect(login))
        return Fail(login == Cli_Login::Login_Connection ? "cannot log in" : "cannot connect");
    client_.Reset();
    // A refusing queue returns 1 without Fail, since it has printed its own reason.
    if (!queue(client_))
        return 1;
    return Execute() ? 0 : Fail(failed);
}

int Cli_Connection::Fail(const std::string& what)
{
    // Wipes the progress line so that the error line starts at the first column.
    End_Progress_Line(false);
    std::string text = what;
    if (!error_.empty())
        text += ": " + error_;
    // Which server failed to answer, unless it answered with the error itself.
    if (refused_)
        return Cli_Fail(text);
    // Falls back to the login client's address only when no earlier step recorded a server.
    if (asked_.empty() && !client_.IP_Address().empty())
        asked_ = "server " + client_.IP_Address() + ":" + std::to_string(client_.TCP_Port);
    // A "[From Server]" error shows the server answered, so no server is appended; otherwise e.g.
    // "cannot connect: REASON [server ADDR:PORT]".
    if (!asked_.empty() && error_.find("[From Server]") == std::string::npos)
        text += " [" + asked_ + "]";
    return Cli_Fail(text);
}

void Cli_Connection::On_Status(TqTable_Statusbar_Msg_Purpose purpose, const std::u16string& note, double position,
                               double total)
{
    std::string text = Wide_To_Utf8(Clean_White_Space(Strip_Markup_Tags(note)));
    if (purpose == qe_ErrorMsg) {
        // The first error is the cause; later ones only follow from it.
        if (error_.empty())
            error_ = text;
    } else if (progress_ && (purpose == qe_Progress || purpose == qe_Progress_And_Note)) {
        // Position 512 of 2048 gives 25%; a total of 0 gives 0%.
        const long percent = total > 0 ? std::lround(position / total * 100) : 0;
        text += " " + std::to_string(percent) + "%";
        // Padded to the longest line so far, so that a shorter one covers it.
        text.resize(std::max(text.size(), progress_width_), ' ');
        std::fprintf(stderr, "\r%s", text.c_str());
        std::fflush(stderr);
        progress_width_ = text.size();
    } else if (progress_ && text.rfind("Operation Time", 0) == 0) {
        End_Progress_Line(true);
        std::fprintf(stderr, "%s\n", text.c_str());
    }
}

void Cli_Connection::Show_Progress(bool on)
{
    // Switching off ends the line first; switching on only sets the flag.
    if (!on)
        End_Progress_Line(true);
    progress_ = on;
}

void Cli_Connection::End_Progress_Line(bool keep)
{
    // Nothing drawn yet means nothing to end; keeping adds a newline, wiping writes spaces over
    // the line and returns the cursor.
    if (progress_width_ == 0)
        return;
    if (keep)
        std::fprintf(stderr, "\n");
    else
        std::fprintf(stderr, "\r%s\r", std::string(progress_width_, ' ').c_str());
    progress_width_ = 0;
}
