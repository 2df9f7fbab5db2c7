#pragma once
// The server connection of orv-cli's client commands.
//
// The global options (before the command) say where the supervisor is, which connection profile
// to log in with and under which user name. Cli_Connection turns them into a server client that is
// either logged in with a profile, or works as the supervisor's own client (as the setup program's
// main client does for the catalog and the file exchange). The client's status lines become one
// error line on failure and, for large transfers, a progress line on standard error.

#include "tools/cli/Cli_Command.h"

#include "client/TqDB_Client.h"
#include "client/Wire_Security.h"
#include "data/TqScm.h"

#include <filesystem>
#include <functional>
#include <string>

struct Cli_Options {
    std::string Supervisor;  // ADDR[:PORT]; empty: the built-in supervisor host
    TqWire_Security Wire;    // --ca-file, --legacy-wire
    std::string Profile;     // a connection profile file; empty: none
    std::string User = "orv-cli";
};

Cli_Options& Cli_Global_Options();
// Takes the global options from the front of the arguments ("--user NAME" or "--user=NAME").
// False with a problem when one has no value or a value that cannot work.
bool Cli_Take_Global_Options(Cli_Args& args, std::string& problem);
// The help text of the global options, one line each.
std::string Cli_Global_Options_Help();

enum class Cli_Login {
    // With --profile a login with it; otherwise the supervisor's own identity.
    Profile_Or_Supervisor,
    // A login connection (messages, online users): --profile, or else the support folder's default
    // profile, fetched from the supervisor as the setup program's support desk does.
    Login_Connection,
};

class Cli_Connection {
public:
    Cli_Connection();
    ~Cli_Connection();
    Cli_Connection(const Cli_Connection&) = delete;
    Cli_Connection& operator=(const Cli_Connection&) = delete;

    // False when no connection could be made; Fail then tells why.
    bool Connect(Cli_Login login);
    TqDB_Client& Client() { return client_; }
    // Executes the queued batch; a batch the client refused while it was queued is not sent.
    bool Execute();
    // Connects as login asks, lets queue put its requests on an empty batch and executes it. The exit
    // status: 0 when the batch went through; else 1, with the failure printed ("cannot connect",
    // "cannot log in" or failed, and why). A queue that refuses (false) prints its own reason, and
    // nothing is sent.
    int Run_Batch(Cli_Login login, const std::function<bool(TqDB_Client&)>& queue, const std::string& failed);
    // Large transfers show their progress on standard error, on one line rewritten with "\r";
    // switching it off ends that line.
    void Show_Progress(bool on);
    // Prints "orv-cli: " + what + ": " + the client's first error (and the server asked), returns 1.
    int Fail(const std::string& what);

private:
    void On_Status(TqTable_Statusbar_Msg_Purpose purpose, const std::u16string& note, double position, double total);
    // Ends the progress line, keeping it, or wiping it for the error line that follows.
    void End_Progress_Line(bool keep);
    bool Log_In(const std::filesystem::path& profile);
    // Downloads the support folder's default profile into file; false when it could not.
    bool Fetch_Support_Profile(const std::filesystem::path& file);

    TqScm schema_;
    TqDB_Client client_;
    std::string error_;
    std::string asked_;  // the server the failing step asked, when not the client's own
    bool refused_ = false;  // the client refused the batch before sending it
    bool progress_ = false;
    size_t progress_width_ = 0;
};
