// orv-cli: the administrator's command-line client.

#include "tools/cli/Cli_Command.h"
#include "tools/cli/Cli_Connection.h"

#include "platform/Process_Arguments.h"
#include "platform/Std_Streams.h"

#include <algorithm>
#include <cstring>

// The list is a function-local static, so it is built on the first call and every caller shares
// the same vector.
std::vector<Cli_Command>& Cli_Commands()
{
    static std::vector<Cli_Command> commands;
    return commands;
}

// Prints the message to stderr after an "orv-cli: " prefix and returns exit status 1, which
// callers hand back as main's result.
int Cli_Fail(const std::string& message)
{
    std::fprintf(stderr, "orv-cli: %s\n", message.c_str());
    return 1;
}

// Returns 2, the same status main gives when no command is named at all.
int Cli_Usage(const Cli_Command& command)
{
    std::fprintf(stderr, "usage: orv-cli %s %s\n", command.name.c_str(), command.usage.c_str());
    return 2;
}

namespace {

void Print_Help()
{
    std::printf("usage: orv-cli [OPTIONS] COMMAND [ARGS...]\n\noptions of the commands that ask a server:\n%s\ncommands:\n",
                Cli_Global_Options_Help().c_str());
    // Sorts a copy, so the shared list keeps the order in which commands were added.
    std::vector<Cli_Command> sorted = Cli_Commands();
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    for (const Cli_Command& command : sorted)
        std::printf("  %-40s %s\n", (command.name + " " + command.usage).c_str(), command.help.c_str());
    std::printf("  %-40s %s\n", "--version", "print the version");
}

// The command whose name matches the most leading words of the arguments.
const Cli_Command* Find_Command(const Cli_Args& args, size_t& words)
{
    // Example: for the arguments "user add bob", a command "user" matches at n = 1 and "user add"
    // at n = 2, so "user add" wins with words = 2. The strict ">" keeps the first command found
    // when two match the same number of words.
    const Cli_Command* best = nullptr;
    words = 0;
    for (const Cli_Command& command : Cli_Commands()) {
        std::string joined;
        for (size_t n = 1; n <= args.size(); ++n) {
            joined += (n > 1 ? " " : "") + args[n - 1];
            if (joined == command.name && n > words) {
                best = &command;
                words = n;
            }
        }
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    Binary_Std_Streams();
    // The arguments in UTF-8 (on Windows argv has them in the ANSI code page).
    Cli_Args args = Process_Arguments();
    // Falls back to argv when Process_Arguments yields nothing.
    if (args.empty())
        args.assign(argv, argv + argc);
    // Drops the program's own name, so args[0] is the first real argument.
    if (!args.empty())
        args.erase(args.begin());
    std::string problem;
    if (!Cli_Take_Global_Options(args, problem))
        return Cli_Fail(problem);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        Print_Help();
        // A bare call is a usage error (status 2), while an explicit --help succeeds (status 0).
        return args.empty() ? 2 : 0;
    }
    if (args[0] == "--version") {
        std::printf("orv-cli %s\n", ORV_VERSION);
        return 0;
    }
    size_t words = 0;
    const Cli_Command* command = Find_Command(args, words);
    if (!command)
        return Cli_Fail("unknown command \"" + args[0] + "\" (orv-cli --help lists the commands)");
    // The command receives only the words after its name; words is converted to a signed type for
    // the iterator arithmetic.
    return command->run(Cli_Args(args.begin() + long(words), args.end()));
}
