#include "server/policy/TqServer_Settings.h"

#include "platform/Text.h"
#include "platform/Unicode.h"

#include <charconv>

namespace {

template <typename T>
T Number(std::string_view text, T fallback, T low, T high)
{
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return fallback;
    return value;
}

double Real(std::string_view text, double fallback, double low, double high)
{
    try {
        size_t used = 0;
        const double value = std::stod(std::string(text), &used);
        return used == text.size() && value >= low && value <= high ? value : fallback;
    } catch (...) {
        return fallback;
    }
}

}  // namespace

bool TqServer_Policy::Is_Suspended(std::u16string_view user_name) const
{
    for (const std::u16string& name : Suspended)
        if (Same_Text(name, user_name))
            return true;
    return false;
}

bool Setting_Flag(std::string_view text, bool fallback)
{
    const std::u16string t = Lower_Text(Utf8_To_Wide(text));
    if (t == u"on" || t == u"yes" || t == u"true" || t == u"1")
        return true;
    if (t == u"off" || t == u"no" || t == u"false" || t == u"0")
        return false;
    return fallback;
}

bool Valid_Policy_Value(std::string_view key, std::string_view value)
{
    if (key == "single_login")
        return Setting_Flag(value, true) == Setting_Flag(value, false);
    if (key == "clock_tolerance_minutes")
        return Real(value, -1, 0, 1e7) >= 0;
    return key == "suspend" && !value.empty();
}

TqServer_Policy TqServer_Settings::Policy_From_Ini(const TqIni_File& ini)
{
    TqServer_Policy policy;
    policy.Single_Login = Setting_Flag(ini.Get("policy", "single_login"), policy.Single_Login);
    policy.Clock_Tolerance_Minutes =
        Real(ini.Get("policy", "clock_tolerance_minutes"), policy.Clock_Tolerance_Minutes, 0, 1e7);
    for (const std::string& name : ini.Get_All("policy", "suspend"))
        policy.Suspended.push_back(Utf8_To_Wide(name));
    return policy;
}

TqServer_Settings TqServer_Settings::From_Ini(const TqIni_File& ini)
{
    TqServer_Settings s;
    if (auto listen = ini.Get_All("server", "listen"); !listen.empty())
        s.Listen = listen;
    std::vector<uint16_t> ports;
    for (const std::string& text : ini.Get_All("server", "port"))
        if (const int port = Number<int>(text, -1, 0, 65535); port >= 0)
            ports.push_back(uint16_t(port));
    if (!ports.empty())
        s.Ports = ports;
    s.Advertise = ini.Get("server", "advertise", s.Advertise);
    s.Max_Connections = Number<int>(ini.Get("server", "max_connections"), s.Max_Connections, 1, 1000000);
    s.Max_Request_Bytes =
        Number<int64_t>(ini.Get("server", "max_request_mb"), s.Max_Request_Bytes >> 20, 1, 1500) << 20;
    s.Workers = Number<int>(ini.Get("server", "workers"), s.Workers, 1, 64);
    const std::string sync = ini.Get("server", "sync", "full");
    s.Sync_Full = sync != "normal";
    s.Idle_Seconds = Number<int>(ini.Get("server", "idle_seconds"), s.Idle_Seconds, 1, 86400);
    s.Request_Seconds = Number<int>(ini.Get("server", "request_seconds"), s.Request_Seconds, 1, 3600);
    s.Policy = Policy_From_Ini(ini);
    return s;
}

std::string TqServer_Settings::Default_Text()
{
    return "# orv-server settings of this data folder.\n"
           "# [server] is read when the server starts; [policy] before every login.\n"
           "\n"
           "[server]\n"
           "# Addresses and ports to listen on (one line each).\n"
           "listen = 0.0.0.0\n"
           "port = 5902\n"
           "port = 80\n"
           "# The address the supervisor tells clients for the folders hosted here.\n"
           "advertise = 127.0.0.1\n"
           "max_connections = 1000\n"
           "max_request_mb = 256\n"
           "workers = 2\n"
           "# full: every commit waits for the disk; normal: survives a killed process, not a power cut.\n"
           "sync = full\n"
           "# A login connection silent this long is closed (clients ask every 10 seconds).\n"
           "idle_seconds = 60\n"
           "# An incomplete request or file transfer that stalls this long is dropped.\n"
           "request_seconds = 30\n"
           "\n"
           "[policy]\n"
           "# on: a second login under a name already connected to the folder is declined.\n"
           "single_login = off\n"
           "# Logins from a clock further from the server's than this are not answered (0: any clock).\n"
           "clock_tolerance_minutes = 60\n"
           "# Suspended login names, one line each: suspend = NAME\n";
}
