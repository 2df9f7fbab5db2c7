#pragma once
// For the benchmarks that set TLS beside plain frames: running an orv-server administration
// command, and turning a data folder into one of a server from before TLS (no certificate, every
// folder plain), whose clients need LegacyWire.

#include "server/TqServer_Process.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline bool Run_Server_Command(const std::vector<std::string>& words)
{
    std::string command = "'" + TqServer_Process::Program().string() + "'";
    for (const std::string& word : words)
        command += " '" + word + "'";
    return std::system((command + " >/dev/null").c_str()) == 0;
}

inline void Serve_Plain(const std::filesystem::path& data)
{
    const std::filesystem::path ini = data / "server.ini";
    std::ifstream in(ini);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string line = "certificate = tls/server.crt";
    if (const size_t at = text.find(line); at != std::string::npos)
        text.replace(at, line.size(), "certificate =");
    std::ofstream(ini) << text << "plain = *\n";
}

// The switches of a client of the folder's server: its CA, or LegacyWire for a plain one.
inline std::u16string Wire_Switches(const std::filesystem::path& data, bool tls)
{
    const std::string text = tls ? " CaFile=" + (data / "tls" / "ca.crt").string() : " -LegacyWire";
    return std::u16string(text.begin(), text.end());
}
