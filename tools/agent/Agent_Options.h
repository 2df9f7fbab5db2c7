#pragma once
// The command line of orv-agent.

#include <optional>
#include "client/Wire_Security.h"

#include <string>
#include <utility>
#include <vector>

struct Agent_Options {
    std::string Supervisor;  // ADDR[:PORT]
    TqWire_Security Wire;    // --ca-file, --legacy-wire
    std::string Profile;     // the agents' connection profile
    std::string Name = "Agent";
    std::string Customer;  // a customer's login; empty: the first online
    int Monitor = -1;      // -1: the customer's primary monitor
    std::string Snapshot_Dir;
    int Frames = 1;
    int Every = 1;  // a snapshot of every Nth frame
    std::optional<std::pair<int, int>> Click;
    // A pixel of the shown monitor whose colour changes are printed with the time they arrived.
    std::optional<std::pair<int, int>> Probe;
    std::string Type_Text;
    std::string Clipboard_Text;
    bool Share_Clipboard = false;
    bool Slower = false;
    bool Legacy = false;  // only the original stream commands: the original pace and packets
    bool Terminate = false;
    int Timeout_Seconds = 60;
};

// Fills options from the arguments (without the program's name); false with the problem.
bool Parse_Agent_Options(const std::vector<std::string>& args, Agent_Options& options, std::string& problem);
extern const char* const Agent_Usage;
