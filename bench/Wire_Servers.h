#pragma once
// For the benchmarks that set TLS beside plain frames: running an orv-server administration
// command, turning a data folder into one of a server from before TLS (no certificate, every folder
// plain), whose clients need LegacyWire, and the schema their client tables use.

#include "data/App_Schema.h"
#include "data/TqScm.h"
#include "platform/TqApplication.h"
#include "server/TqServer_Process.h"
#include "server/policy/TqIni_File.h"

#include <cstdlib>
#include <filesystem>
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
    const std::string path = (data / "server.ini").string();
    TqIni_File ini;
    ini.Load(path);
    ini.Set("tls", "certificate", "");
    ini.Set("tls", "plain", "*");
    ini.Save(path);
}

// The application schema every benchmark's client tables use, defined once.
inline TqScm& Bench_Schema()
{
    static TqScm* schema = [] {
        Application();
        auto* scm = new TqScm(nullptr);
        Define_App_Schema(*scm);
        return scm;
    }();
    return *schema;
}

// The switches of a client of the folder's server: its CA, or LegacyWire for a plain one.
inline std::u16string Wire_Switches(const std::filesystem::path& data, bool tls)
{
    const std::string text = tls ? " CaFile=" + (data / "tls" / "ca.crt").string() : " -LegacyWire";
    return std::u16string(text.begin(), text.end());
}
