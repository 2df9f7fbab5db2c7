/*
 * Creates and locates the TLS material of a data folder. Make_Tls_Files first makes server.ini
 * name the files, then makes a CA when either CA file is missing, which forces a new server
 * certificate. It then issues the server certificate for the given host names. Default_Tls_Hosts
 * gathers those names from the machine and server.ini, Server_Tls_Pin derives the profile pin from
 * the configured certificate, and Admin_Tls_Issue always reissues.
 */
#include "server/admin/Tls_Files.h"

#include "net/Tls_Authority.h"
#include "net/TqTls_Channel.h"
#include "server/policy/TqIni_File.h"
#include "server/policy/TqServer_Settings.h"
#include "server/storage/TqData_Folder.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>

namespace fs = std::filesystem;

namespace {

// The day counts are scaled to seconds: 3650 days gives 315,360,000 s and 397 days gives
// 34,300,800 s.
constexpr int64_t Day_Seconds = 24 * 3600;
constexpr int64_t Ca_Days = 3650;
// Below the 398 days that clients of public servers accept at most.
constexpr int64_t Server_Days = 397;

void Add_Host(std::vector<std::string>& hosts, const std::string& host)
{
    if (!host.empty() && host != "0.0.0.0" && std::find(hosts.begin(), hosts.end(), host) == hosts.end())
        hosts.push_back(host);
}

}  // namespace

TqTls_Files Tls_Files_Of(const fs::path& data_root)
{
    return {data_root / "tls"};
}

std::vector<std::string> Default_Tls_Hosts(const fs::path& data_root)
{
    std::vector<std::string> hosts{"localhost", "127.0.0.1"};
    // The buffer is zeroed and one byte short of its size is passed, so the name stays terminated
    // even when gethostname truncates it.
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) == 0)
        Add_Host(hosts, name);
    TqIni_File ini;
    ini.Load(TqData_Folder(data_root).Ini_Path().string());
    const TqServer_Settings settings = TqServer_Settings::From_Ini(ini);
    for (const std::string& address : settings.Listen)
        Add_Host(hosts, address);
    Add_Host(hosts, settings.Advertise);
    return hosts;
}

// A data folder from before TLS gets the [tls] lines that name the files.
bool Name_In_Ini(const fs::path& data_root, std::string& problem)
{
    const std::string path = TqData_Folder(data_root).Ini_Path().string();
    TqIni_File ini;
    ini.Load(path);
    // Any existing certificate line leaves the file alone, even when it names other files.
    if (!ini.Get("tls", "certificate").empty())
        return true;
    ini.Set("tls", "certificate", "tls/server.crt");
    ini.Set("tls", "key", "tls/server.key");
    if (ini.Save(path))
        return true;
    problem = "cannot write " + path;
    return false;
}

bool Make_Tls_Files(const fs::path& data_root, const std::vector<std::string>& hosts, bool replace,
                    std::string& problem)
{
    if (!Name_In_Ini(data_root, problem))
        return false;
    const TqTls_Files files = Tls_Files_Of(data_root);
    std::error_code error;
    fs::create_directories(files.Folder, error);
    fs::permissions(files.Folder, fs::perms::owner_all, error);
    // A new CA cannot vouch for a server certificate the old CA issued, so making one sets
    // replace.
    if (!fs::exists(files.Ca_Key()) || !fs::exists(files.Ca_Certificate())) {
        const TqTls_Issue ca{"ORV Setup CA " + data_root.filename().string(), {}, -Day_Seconds, Ca_Days * Day_Seconds};
        if (!Make_Tls_Authority(ca, files.Ca_Key().string(), files.Ca_Certificate().string(), problem))
            return false;
        replace = true;
    }
    if (!replace && fs::exists(files.Server_Certificate()) && fs::exists(files.Server_Key()))
        return true;
    // The first host becomes the certificate's main name, or "orv-server" when the list is empty.
    const TqTls_Issue server{hosts.empty() ? "orv-server" : hosts.front(), hosts, -Day_Seconds,
                             Server_Days * Day_Seconds};
    return Issue_Tls_Certificate(files.Ca_Key().string(), files.Ca_Certificate().string(), server,
                                 files.Server_Key().string(), files.Server_Certificate().string(), problem);
}

bool Server_Tls_Pin(const fs::path& data_root, std::string& pin, std::string& problem)
{
    pin.clear();
    TqIni_File ini;
    ini.Load(TqData_Folder(data_root).Ini_Path().string());
    const std::string certificate = TqServer_Settings::From_Ini(ini).Tls_Certificate;
    if (certificate.empty())
        return true;
    // Relative to the data folder, as the server reads it.
    std::vector<std::string> pins;
    // For a relative path, the certificate is joined to the data folder. An absolute path in
    // server.ini replaces data_root entirely under path's operator/.
    if (!Tls_Chain_Pins((data_root / certificate).string(), pins, problem))
        return false;
    pin = pins.back();
    return true;
}

int Admin_Tls_Issue(const TqAdmin_Args& args)
{
    if (args.empty())
        return Admin_Usage("tls issue DIR [HOST...]");
    if (!Admin_Data_Folder_Exists(args[0]))
        return 1;
    std::vector<std::string> hosts = Default_Tls_Hosts(args[0]);
    // Extra hosts follow the defaults, and any already present is skipped.
    for (size_t i = 1; i < args.size(); ++i)
        Add_Host(hosts, args[i]);
    std::string problem;
    if (!Make_Tls_Files(args[0], hosts, true, problem))
        return Admin_Fail(problem);
    std::string list;
    for (const std::string& host : hosts)
        list += (list.empty() ? "" : ", ") + host;
    std::printf("server certificate %s issued for %s\n", Tls_Files_Of(args[0]).Server_Certificate().c_str(),
                list.c_str());
    return 0;
}
