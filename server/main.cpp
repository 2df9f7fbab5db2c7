// orv-server: the maker's server (supervisor and database server) and its administration.

#include "server/admin/Access_Commands.h"
#include "server/admin/Demo_Data.h"
#include "server/admin/Package_Signer.h"
#include "server/admin/Serve_Command.h"
#include "server/admin/Server_Admin.h"
#include "server/admin/TqPublisher.h"
#include "server/admin/Tls_Files.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// A command is matched by its leading words. Usage is only printed by the help, and run receives
// the arguments that follow the words.
struct Command {
    std::vector<std::string> words;
    std::string usage;
    std::function<int(const TqAdmin_Args&)> run;
};

// Built once, on the first call, as a function-local static. main takes the first entry whose
// words match the start of the arguments, so an entry whose words begin another entry's words
// would have to come after it.
const std::vector<Command>& Commands()
{
    static const std::vector<Command> commands{
        {{"init"}, "DIR", Admin_Init},
        {{"folder", "add"}, "DIR NAME", Admin_Folder_Add},
        {{"folder", "list"}, "DIR", Admin_Folder_List},
        {{"files", "add"}, "DIR FOLDER SERVER_FOLDER", Admin_Files_Add},
        {{"files", "put"}, "DIR FOLDER SERVER_FOLDER FILE [NAME]", Admin_Files_Put},
        {{"files", "mode"}, "DIR FOLDER SERVER_FOLDER public-read|drop-box|private", Admin_Files_Mode},
        {{"files", "quota"}, "DIR FOLDER SERVER_FOLDER MB", Admin_Files_Quota},
        {{"files", "list"}, "DIR FOLDER SERVER_FOLDER", Admin_Files_List},
        {{"files", "get"}, "DIR FOLDER SERVER_FOLDER NAME OUT", Admin_Files_Get},
        {{"profile"}, "DIR FOLDER OUT [--no-pin]", Admin_Profile},
        {{"publish"}, "DIR --name APP --category N --from FOLDER [--inst FOLDER] [--shortcut TITLE=TARGET[,ARGS]]... "
                      "[--kill TEXT]... [--run COMMAND]... [--about TEXT] [--password PW] [--version X] "
                      "[--key KEYFILE | --unsigned]",
         Admin_Publish},
        {{"keygen"}, "KEYFILE", Admin_Keygen},
        {{"user", "suspend"}, "DIR NAME", [](const TqAdmin_Args& a) { return Admin_User(a, true); }},
        {{"user", "resume"}, "DIR NAME", [](const TqAdmin_Args& a) { return Admin_User(a, false); }},
        {{"policy"}, "DIR single_login on|off | DIR clock_tolerance_minutes MINUTES", Admin_Policy},
        {{"relay", "group"}, "DIR NAME [FOLDER...]", Admin_Relay_Group},
        {{"relay", "agents"}, "DIR FOLDER [PREFIX...|off]", Admin_Relay_Agents},
        {{"serve"}, "DIR [--listen ADDR]... [--port N]... [--quiet]", Admin_Serve},
        {{"demo"}, "DIR", Admin_Demo},
        {{"tls", "issue"}, "DIR [HOST...]", Admin_Tls_Issue},
    };
    return commands;
}

void Print_Help()
{
    std::printf("usage: orv-server COMMAND ARGS...\n\ncommands:\n");
    for (const Command& command : Commands()) {
        std::string name;
        // Each word is followed by a space, so the line prints as "files add DIR FOLDER
        // SERVER_FOLDER".
        for (const std::string& word : command.words)
            name += word + " ";
        std::printf("  %s%s\n", name.c_str(), command.usage.c_str());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    // No arguments print the help and exit with 2, as a usage error; an explicit --help or -h
    // exits with 0.
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        Print_Help();
        return args.empty() ? 2 : 0;
    }
    if (args[0] == "--version") {
        std::printf("orv-server %s\n", ORV_VERSION);
        return 0;
    }
    for (const Command& command : Commands()) {
        const size_t n = command.words.size();
        // The length check comes first because std::equal reads as many arguments as the command
        // has words. For "files put D F S x", n is 2 and the command gets {D, F, S, x}.
        if (args.size() >= n && std::equal(command.words.begin(), command.words.end(), args.begin()))
            return command.run(TqAdmin_Args(args.begin() + long(n), args.end()));
    }
    // Reached when no entry matched, including a known first word with an unknown second one, such
    // as "files remove".
    std::fprintf(stderr, "orv-server: unknown command \"%s\" (orv-server --help lists them)\n", args[0].c_str());
    return 2;
}
