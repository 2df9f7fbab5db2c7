/*
 * Turns server.ini's sections into settings structs, reading each value through a checked parser
 * that keeps the struct's default when the text is missing, malformed or out of range. From_Ini
 * assembles everything for start-up and calls Requests_From_Ini and Policy_From_Ini;
 * Policy_From_Ini alone is what TqPolicy_Watch runs on each reload. Sizes written in KB or MB are
 * shifted into bytes, and Default_Text supplies the commented file text.
 */
#include "server/policy/TqServer_Settings.h"

#include "platform/Text.h"
#include "platform/Unicode.h"

#include <charconv>

namespace {

// The whole text must parse as a number within [low, high]. Empty text, a leading '+' or space,
// trailing text such as "12kb" and "-1" for size_t all give fallback. With the range 1..64, "64"
// passes and "65" gives fallback.
template <typename T>
T Number(std::string_view text, T fallback, T low, T high)
{
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return fallback;
    return value;
}

// stod throws on empty or unparsable text and on overflow, and both are caught. Trailing text
// fails the `used` check, and "nan" fails both range comparisons, so each gives fallback.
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

bool TqServer_Settings::Allows_Plain(std::u16string_view folder) const
{
    for (const std::u16string& name : Plain_Folders)
        if (name == u"*" || Same_Text(name, folder))
            return true;
    return false;
}

bool Setting_Flag(std::string_view text, bool fallback)
{
    // Lower-casing first lets "ON" or "Yes" count.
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
    // Any key other than these three is rejected.
    return key == "suspend" && !value.empty();
}

TqServer_Policy TqServer_Settings::Policy_From_Ini(const TqIni_File& ini)
{
    TqServer_Policy policy;
    // A missing key gives Get's empty fallback, which Setting_Flag maps to the struct default
    // (off).
    policy.Single_Login = Setting_Flag(ini.Get("policy", "single_login"), policy.Single_Login);
    policy.Clock_Tolerance_Minutes =
        Real(ini.Get("policy", "clock_tolerance_minutes"), policy.Clock_Tolerance_Minutes, 0, 1e7);
    // Each suspend line adds one name; lines with an empty value are skipped by Get_All.
    for (const std::string& name : ini.Get_All("policy", "suspend"))
        policy.Suspended.push_back(Utf8_To_Wide(name));
    policy.Access = TqAccess_Rules::From_Ini(ini);
    return policy;
}

TqRequest_Limits TqServer_Settings::Requests_From_Ini(const TqIni_File& ini)
{
    TqRequest_Limits r;
    // The default is shifted down to KB to serve as fallback, and the result is shifted back:
    // max_text_kb = 1024 gives 1048576 bytes, and 0 keeps the default.
    r.Max_Text_Bytes = Number<int64_t>(ini.Get("requests", "max_text_kb"), r.Max_Text_Bytes >> 10, 1, 1 << 20) << 10;
    r.Max_List_Lines = Number<size_t>(ini.Get("requests", "max_list_lines"), r.Max_List_Lines, 1, 10000000);
    r.Cpu_Seconds = Number<int>(ini.Get("requests", "request_cpu_seconds"), r.Cpu_Seconds, 1, 86400);
    r.Max_Rows_Per_Request =
        Number<int64_t>(ini.Get("requests", "max_rows_per_request"), r.Max_Rows_Per_Request, 1, int64_t(1) << 31);
    // The cap of 1<<30 MB keeps the shifted result, 1<<50 bytes, well inside int64_t.
    r.Database_Quota_Bytes = Number<int64_t>(ini.Get("requests", "database_quota_mb"),
                                             r.Database_Quota_Bytes >> 20, 1, int64_t(1) << 30) << 20;
    return r;
}

TqServer_Settings TqServer_Settings::From_Ini(const TqIni_File& ini)
{
    TqServer_Settings s;
    // The listen lines replace the default list only when at least one exists; they are taken
    // unchecked.
    if (auto listen = ini.Get_All("server", "listen"); !listen.empty())
        s.Listen = listen;
    std::vector<uint16_t> ports;
    // Bad port lines are dropped one by one (0 is in range). If none is usable, the default 5902
    // and 80 stay.
    for (const std::string& text : ini.Get_All("server", "port"))
        if (const int port = Number<int>(text, -1, 0, 65535); port >= 0)
            ports.push_back(uint16_t(port));
    if (!ports.empty())
        s.Ports = ports;
    s.Advertise = ini.Get("server", "advertise", s.Advertise);
    s.Max_Connections = Number<int>(ini.Get("server", "max_connections"), s.Max_Connections, 1, 1000000);
    s.Max_Connections_Per_Address = Number<int>(ini.Get("server", "max_connections_per_address"),
                                                s.Max_Connections_Per_Address, 1, 1000000);
    // The range 1..1500 MB gives at most 1500 << 20 bytes.
    s.Max_Request_Bytes =
        Number<int64_t>(ini.Get("server", "max_request_mb"), s.Max_Request_Bytes >> 20, 1, 1500) << 20;
    s.Memory_Budget_Bytes =
        Number<int64_t>(ini.Get("server", "memory_budget_mb"), s.Memory_Budget_Bytes >> 20, 1, 1 << 20) << 20;
    s.Workers = Number<int>(ini.Get("server", "workers"), s.Workers, 1, 64);
    s.File_Workers = Number<int>(ini.Get("server", "file_workers"), s.File_Workers, 1, 64);
    s.Folder_Queue = Number<int>(ini.Get("server", "folder_queue"), s.Folder_Queue, 1, 100000);
    const std::string sync = ini.Get("server", "sync", "full");
    // Any value other than exactly "normal" keeps full sync, so "Normal" or a typo means full.
    s.Sync_Full = sync != "normal";
    s.Idle_Seconds = Number<int>(ini.Get("server", "idle_seconds"), s.Idle_Seconds, 1, 86400);
    s.Request_Seconds = Number<int>(ini.Get("server", "request_seconds"), s.Request_Seconds, 1, 3600);
    s.Min_Bytes_Per_Second =
        Number<int64_t>(ini.Get("server", "min_bytes_per_second"), s.Min_Bytes_Per_Second, 1, int64_t(1) << 30);
    s.Max_Queued_Bytes =
        Number<int64_t>(ini.Get("server", "max_queued_kb"), s.Max_Queued_Bytes >> 10, 1, int64_t(1) << 30) << 10;
    s.Password_Queries_Per_Minute = Number<int>(ini.Get("server", "password_queries_per_minute"),
                                                s.Password_Queries_Per_Minute, 1, 100000);
    // Unlike most limits, the reserve may be 0 and so turned off.
    s.Free_Space_Reserve_Bytes = Number<int64_t>(ini.Get("files", "free_space_reserve_mb"),
                                                 s.Free_Space_Reserve_Bytes >> 20, 0, int64_t(1) << 30) << 20;
    s.Drop_Box_Upload_Bytes = Number<int64_t>(ini.Get("files", "drop_box_upload_mb"),
                                              s.Drop_Box_Upload_Bytes >> 20, 1, int64_t(1) << 30) << 20;
    s.Partial_Expiry_Hours =
        Number<int>(ini.Get("files", "partial_expiry_hours"), s.Partial_Expiry_Hours, 1, 24 * 365);
    // 0 is allowed, so no previous versions need be kept.
    s.Deleted_Versions = Number<int>(ini.Get("files", "deleted_versions"), s.Deleted_Versions, 0, 100000);
    s.Requests = Requests_From_Ini(ini);
    // This is the same reading TqPolicy_Watch repeats whenever the file changes.
    s.Policy = Policy_From_Ini(ini);
    // A missing key gives empty text.
    s.Tls_Certificate = ini.Get("tls", "certificate");
    s.Tls_Key = ini.Get("tls", "key");
    // Plain folder names are taken from UTF-8 as written; "*" stands for every folder, as
    // Allows_Plain shows.
    for (const std::string& folder : ini.Get_All("tls", "plain"))
        s.Plain_Folders.push_back(Utf8_To_Wide(folder));
    return s;
}

// The [server], [files] and [policy] values written here match the struct defaults, so a new file
// reads back the same settings. The [relay] and suspend lines are only comments, so a new file has
// no relay rules and no suspended names.
std::string TqServer_Settings::Default_Text()
{
    return "# orv-server settings of this data folder.\n"
           "# [server], [requests] and the [files] limits are read when the server starts; the folders'\n"
           "# modes and quotas, [relay] and [policy] whenever this file changes.\n"
           "\n"
           "[server]\n"
           "# Addresses and ports to listen on (one line each).\n"
           "listen = 0.0.0.0\n"
           "port = 5902\n"
           "port = 80\n"
           "# The address the supervisor tells clients for the folders hosted here.\n"
           "advertise = 127.0.0.1\n"
           "max_connections = 1000\n"
           "max_connections_per_address = 64\n"
           "# The largest request, compressed and decompressed; and what all requests and answers in\n"
           "# memory together may take.\n"
           "max_request_mb = 256\n"
           "memory_budget_mb = 1024\n"
           "# Workers for the databases, and apart for file transfers.\n"
           "workers = 2\n"
           "file_workers = 2\n"
           "# Batches of one folder that may wait their turn; more are refused at once.\n"
           "folder_queue = 64\n"
           "# full: every commit waits for the disk; normal: survives a killed process, not a power cut.\n"
           "sync = full\n"
           "# A login connection silent this long is closed (clients ask every 10 seconds).\n"
           "idle_seconds = 60\n"
           "# An incomplete request or file transfer that stalls this long is dropped; frames must also\n"
           "# move at min_bytes_per_second (measured over twice request_seconds), and each frame head,\n"
           "# the first one included, be complete within request_seconds of its first byte.\n"
           "request_seconds = 30\n"
           "min_bytes_per_second = 4096\n"
           "# What one connection may have waiting to be sent (each frame with its overhead) before it\n"
           "# is closed for not reading.\n"
           "max_queued_kb = 16384\n"
           "# Catalog password queries an address may make a minute; then it waits, longer each time.\n"
           "password_queries_per_minute = 5\n"
           "\n"
           "[files]\n"
           "# Uploads that would leave less free disk than this are refused.\n"
           "free_space_reserve_mb = 1024\n"
           "# The largest file a customer may upload to a drop-box.\n"
           "drop_box_upload_mb = 2048\n"
           "# Unfinished uploads are removed after this long.\n"
           "partial_expiry_hours = 24\n"
           "# Previous versions kept in each server folder's Deleted sub-folder.\n"
           "deleted_versions = 20\n"
           "# Access of each server folder (orv-server files mode): public-read, drop-box or private\n"
           "# (the default); quotas in MB (orv-server files quota).\n"
           "\n"
           "[requests]\n"
           "# The longest text and the most lines of a list in a request document.\n"
           "max_text_kb = 1024\n"
           "max_list_lines = 16384\n"
           "# A batch still running after this long is abandoned and answered with an error.\n"
           "request_cpu_seconds = 60\n"
           "# Rows one request may write, and the size each folder's database may grow to.\n"
           "max_rows_per_request = 100000\n"
           "database_quota_mb = 2048\n"
           "\n"
           "[relay]\n"
           "# Folders whose users message each other (orv-server relay group), and agents' folders with\n"
           "# the login name prefixes reserved to them (orv-server relay agents).\n"
           "# What one login may send a second: customer_limit for the customers of a group with an\n"
           "# agents' folder, session_limit for everyone else (GROUP * for every group):\n"
           "#   customer_limit = GROUP: 50 256 16385   (messages, KB, largest message in bytes)\n"
           "#   session_limit = GROUP: 5000 32768 16385\n"
           "\n"
           "[policy]\n"
           "# on: a second login under a name already connected to the folder is declined.\n"
           "single_login = off\n"
           "# Logins from a clock further from the server's than this are not answered (0: any clock).\n"
           "clock_tolerance_minutes = 60\n"
           "# Suspended login names, one line each: suspend = NAME\n"
           "\n"
           "[tls]\n"
           "# The server's certificate chain and key (PEM, relative to this folder): certificate = FILE,\n"
           "# key = FILE; orv-server init makes them in tls/ and names them here. Clients check the\n"
           "# certificate against their trust store and the CA file they are given (tls/ca.crt).\n"
           "# Folders whose old clients may still connect without TLS, one line each: plain = FOLDER\n"
           "# (* for every folder). Refused plain connections are logged.\n";
}
