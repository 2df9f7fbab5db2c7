#pragma once
// The commands of orv-cli. Each command file registers its commands with a static Cli_Registrar,
// so adding a command never touches main().

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using Cli_Args = std::vector<std::string>;

struct Cli_Command {
    std::string name;   // first word(s) on the command line, e.g. "bundle create"
    std::string usage;  // the arguments after the name, for the help text
    std::string help;   // one line saying what it does
    // Runs with the arguments after the name; returns the process exit status.
    std::function<int(const Cli_Args& args)> run;
};

std::vector<Cli_Command>& Cli_Commands();

struct Cli_Registrar {
    explicit Cli_Registrar(Cli_Command command) { Cli_Commands().push_back(std::move(command)); }
};

// Prints "orv-cli: " + message to standard error and returns exit status 1.
int Cli_Fail(const std::string& message);
// Prints the usage line of a command and returns exit status 2.
int Cli_Usage(const Cli_Command& command);
