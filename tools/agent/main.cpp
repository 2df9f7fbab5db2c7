// orv-agent: the support agent's viewer, in a window, or headless (--snapshot) writing the
// customer's screen as PNG files and running scripted input; see Agent_Options.cpp for the options.

#include "client/Connection_Settings.h"
#include "platform/Paths.h"
#include "platform/Switches.h"
#include "platform/TqApplication.h"
#include "platform/Unicode.h"
#include "tools/agent/Agent_Options.h"
#include "tools/agent/Agent_Viewer.h"

#include <charconv>
#include <cstdio>
#include <filesystem>

namespace {

// The Supervisor switch the server client reads, and the port its servers are asked on; and the
// switches of its trust in the server.
void Use_Supervisor(const std::string& supervisor, const TqWire_Security& wire)
{
    std::vector<std::string> line{Wide_To_Utf8(Program_Path())};
    if (!supervisor.empty()) {
        line.push_back("Supervisor=" + supervisor);
        const size_t colon = supervisor.rfind(':');
        unsigned port = 0;
        if (colon != std::string::npos) {
            const char* first = supervisor.data() + colon + 1;
            const auto [end, error] = std::from_chars(first, supervisor.data() + supervisor.size(), port);
            if (error == std::errc() && port > 0 && port < 65536)
                Set_Server_Ports(uint16_t(port), uint16_t(port));
        }
    }
    Add_Wire_Switches(line, wire);
    Set_Command_Line(Command_Line_From_Arguments(line));
    Read_Connection_Switches();
}

}  // namespace

int main(int argc, char** argv)
{
    Agent_Options options;
    std::string problem;
    if (!Parse_Agent_Options(std::vector<std::string>(argv + 1, argv + argc), options, problem)) {
        std::fprintf(stderr, "orv-agent: %s\n%s", problem.c_str(), Agent_Usage);
        return 2;
    }
    std::error_code ignored;
    if (!options.Snapshot_Dir.empty())
        std::filesystem::create_directories(options.Snapshot_Dir, ignored);
    Application();
    Use_Supervisor(options.Supervisor, options.Wire);
    return Agent_Viewer(std::move(options)).Run();
}
