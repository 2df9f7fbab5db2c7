/*
 * Implements most of the administrator commands. Each checks its argument count first (usage, exit
 * 2), then that DIR is a data folder (exit 1). It then works through TqData_Folder, the server.ini
 * read freshly from Ini_Path, and TqFile_Store. Helpers such as Admin_Find_Folder print their own
 * failure, so a command only needs to return 1. Admin_File_Store, Admin_Store_File and
 * Admin_Write_Profile package store, upload and profile steps for reuse by the commands.
 */
#include "server/admin/Server_Admin.h"

#include "server/admin/Tls_Files.h"

#include "client/Connection_Profile.h"
#include "net/Base64.h"
#include "platform/Paths.h"
#include "platform/Unicode.h"
#include "server/policy/TqAccess_Rules.h"
#include "server/policy/TqIni_File.h"
#include "server/policy/TqServer_Settings.h"
#include "server/storage/TqData_Folder.h"
#include "server/storage/TqFile_Store.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;

std::optional<std::u16string> Admin_Find_Folder(const std::string& dir, const std::string& name)
{
    if (!Admin_Data_Folder_Exists(dir))
        return std::nullopt;
    const auto folder = TqData_Folder(dir).Find_Folder(Utf8_To_Wide(name));
    // The empty optional is still returned. The exit code from Admin_Fail is dropped because the
    // caller returns 1 itself.
    if (!folder)
        Admin_Fail("no folder \"" + name + "\"");
    return folder;
}

int Admin_Fail(const std::string& message)
{
    std::fprintf(stderr, "orv-server: %s\n", message.c_str());
    return 1;
}

int Admin_Usage(const std::string& usage)
{
    std::fprintf(stderr, "usage: orv-server %s\n", usage.c_str());
    return 2;
}

bool Admin_Data_Folder_Exists(const std::string& dir)
{
    if (TqData_Folder(dir).Exists())
        return true;
    Admin_Fail(dir + " is not a data folder (orv-server init " + dir + " makes one)");
    return false;
}

int Admin_Init(const TqAdmin_Args& args)
{
    if (args.size() != 1)
        return Admin_Usage("init DIR");
    std::string problem;
    // TLS files are made only after Init succeeds. With replace false, a certificate that already
    // exists is kept rather than reissued.
    if (!TqData_Folder(args[0]).Init(problem) || !Make_Tls_Files(args[0], Default_Tls_Hosts(args[0]), false, problem))
        return Admin_Fail(problem);
    std::printf("data folder ready: %s\n"
                "  clients trust its server through %s (the CA's key stays beside it)\n",
                args[0].c_str(), Tls_Files_Of(args[0]).Ca_Certificate().c_str());
    return 0;
}

int Admin_Folder_Add(const TqAdmin_Args& args)
{
    if (args.size() != 2)
        return Admin_Usage("folder add DIR NAME");
    if (!Admin_Data_Folder_Exists(args[0]))
        return 1;
    std::string problem;
    if (!TqData_Folder(args[0]).Add_Folder(Utf8_To_Wide(args[1]), problem))
        return Admin_Fail(problem);
    std::printf("folder \"%s\" added with a new session key\n", args[1].c_str());
    return 0;
}

int Admin_Folder_List(const TqAdmin_Args& args)
{
    if (args.size() != 1)
        return Admin_Usage("folder list DIR");
    if (!Admin_Data_Folder_Exists(args[0]))
        return 1;
    for (const std::u16string& name : TqData_Folder(args[0]).Folder_Names())
        std::printf("%s\n", Wide_To_Utf8(name).c_str());
    return 0;
}

int Admin_Files_Add(const TqAdmin_Args& args)
{
    if (args.size() != 3)
        return Admin_Usage("files add DIR FOLDER SERVER_FOLDER");
    const auto folder = Admin_Find_Folder(args[0], args[1]);
    if (!folder)
        return 1;
    std::string problem;
    if (!TqData_Folder(args[0]).Add_Server_Folder(*folder, Utf8_To_Wide(args[2]), problem))
        return Admin_Fail(problem);
    // server.ini is read again after Add_Server_Folder, so the mode printed is the one the access
    // rules now give that server folder.
    TqIni_File ini;
    ini.Load(TqData_Folder(args[0]).Ini_Path().string());
    const TqFolder_Mode mode = TqAccess_Rules::From_Ini(ini).Mode(*folder, Utf8_To_Wide(args[2]));
    std::printf("server folder \"%s\" ready in \"%s\" (%s)\n", args[2].c_str(), Wide_To_Utf8(*folder).c_str(),
                std::string(TqAccess_Rules::Mode_Name(mode)).c_str());
    return 0;
}

TqFile_Store Admin_File_Store(const std::string& dir, const std::u16string& folder)
{
    TqData_Folder data(dir);
    TqIni_File ini;
    ini.Load(data.Ini_Path().string());
    return TqFile_Store(data.Files_Path(folder), TqServer_Settings::From_Ini(ini).Deleted_Versions);
}

bool Admin_Store_File(const std::string& dir, const std::u16string& folder, const std::u16string& server_folder,
                      const std::string& source, const std::u16string& name, std::string& problem)
{
    TqFile_Store store = Admin_File_Store(dir, folder);
    // The name is checked before anything is staged, so a rejected name leaves nothing to clean
    // up.
    if (!TqFile_Store::Is_Safe_Name(name)) {
        problem = "\"" + Wide_To_Utf8(name) + "\" is not a plain file name";
        return false;
    }
    // A staging file of its own, so that no client's upload of the same name can touch it.
    const fs::path staged = store.Stage(server_folder, problem);
    if (staged.empty())
        return false;
    std::error_code error;
    // overwrite_existing lets the copy replace whatever Stage left at the staged path.
    fs::copy_file(source, staged, fs::copy_options::overwrite_existing, error);
    if (error)
        problem = "cannot copy " + source + ": " + error.message();
    // Install takes the source's modification time from File_Time_UTC. If the copy or the install
    // fails, the staged file is removed. That removal reuses error, and its outcome is ignored;
    // problem keeps the first failure.
    if (!error && store.Install(server_folder, name, staged, File_Time_UTC(source), problem))
        return true;
    fs::remove(staged, error);
    return false;
}

int Admin_Files_Put(const TqAdmin_Args& args)
{
    if (args.size() != 4 && args.size() != 5)
        return Admin_Usage("files put DIR FOLDER SERVER_FOLDER FILE [NAME]");
    const auto folder = Admin_Find_Folder(args[0], args[1]);
    if (!folder)
        return 1;
    // Without NAME, the source's last path component is used: "/tmp/a/report.pdf" gives
    // "report.pdf".
    const std::u16string name = Utf8_To_Wide(args.size() == 5 ? args[4] : fs::path(args[3]).filename().string());
    std::string problem;
    if (!Admin_Store_File(args[0], *folder, Utf8_To_Wide(args[2]), args[3], name, problem))
        return Admin_Fail(problem);
    std::printf("stored \"%s\" in \"%s/%s\"\n", Wide_To_Utf8(name).c_str(), Wide_To_Utf8(*folder).c_str(),
                args[2].c_str());
    return 0;
}

bool Admin_Write_Profile(const std::string& dir, const std::u16string& folder, const std::string& out, bool pinned,
                         std::string& pin, std::string& problem)
{
    // pin is cleared first, so an unpinned profile carries an empty pin. Server_Tls_Pin may also
    // leave it empty for a server without a certificate.
    pin.clear();
    if (pinned && !Server_Tls_Pin(dir, pin, problem))
        return false;
    if (Write_Connection_Profile_File(From_Os_Path(out), {folder, TqData_Folder(dir).Session_Key(folder), pin}))
        return true;
    problem = "cannot write the profile " + out;
    return false;
}

int Admin_Profile(const TqAdmin_Args& args)
{
    // pinned is false only for exactly four arguments ending in --no-pin. Three arguments pass
    // with pinned true. Four with any other last word, or any other count, leave pinned true with
    // a size other than 3, which gives the usage.
    const bool pinned = !(args.size() == 4 && args[3] == "--no-pin");
    if (args.size() != 3 && pinned)
        return Admin_Usage("profile DIR FOLDER OUT [--no-pin]");
    const auto folder = Admin_Find_Folder(args[0], args[1]);
    if (!folder)
        return 1;
    std::string pin, problem;
    if (!Admin_Write_Profile(args[0], *folder, args[2], pinned, pin, problem))
        return Admin_Fail(problem);
    std::printf("profile of \"%s\" written to %s, %s%s\n", Wide_To_Utf8(*folder).c_str(), args[2].c_str(),
                pin.empty() ? "without a pin" : "pinning the key sha256/", Base64_Encode(pin).c_str());
    return 0;
}

int Admin_User(const TqAdmin_Args& args, bool suspend)
{
    if (args.size() != 2)
        return Admin_Usage(std::string("user ") + (suspend ? "suspend" : "resume") + " DIR NAME");
    if (!Admin_Data_Folder_Exists(args[0]))
        return 1;
    const std::string path = TqData_Folder(args[0]).Ini_Path().string();
    TqIni_File ini;
    ini.Load(path);
    // Suspending adds a "suspend" entry under [policy] for the name. Resuming fails with exit 1
    // when Remove finds no such entry, and the file is then not rewritten.
    if (suspend)
        ini.Add("policy", "suspend", args[1]);
    else if (!ini.Remove("policy", "suspend", args[1]))
        return Admin_Fail("\"" + args[1] + "\" is not suspended");
    if (!ini.Save(path))
        return Admin_Fail("cannot write " + path);
    std::printf("\"%s\" %s\n", args[1].c_str(), suspend ? "suspended" : "may log in again");
    return 0;
}

int Admin_Policy(const TqAdmin_Args& args)
{
    static const std::vector<std::string> keys{"single_login", "clock_tolerance_minutes"};
    // Only the two listed keys are accepted; any other key gives the usage.
    if (args.size() != 3 || std::find(keys.begin(), keys.end(), args[1]) == keys.end())
        return Admin_Usage("policy DIR single_login on|off | policy DIR clock_tolerance_minutes MINUTES");
    if (!Admin_Data_Folder_Exists(args[0]))
        return 1;
    const std::string path = TqData_Folder(args[0]).Ini_Path().string();
    TqIni_File ini;
    ini.Load(path);
    // A value the server would not understand is refused rather than stored.
    if (!Valid_Policy_Value(args[1], args[2]))
        return Admin_Fail("\"" + args[2] + "\" is not a value for " + args[1]);
    ini.Set("policy", args[1], args[2]);
    // The printed value is read back through Policy_From_Ini, so it shows what the server derives.
    // single_login prints as "on" or "off" from the parsed flag, and the minutes print as the
    // parsed number.
    const TqServer_Policy policy = TqServer_Settings::Policy_From_Ini(ini);
    std::ostringstream minutes;
    minutes << policy.Clock_Tolerance_Minutes;
    const std::string effective = args[1] == "single_login" ? (policy.Single_Login ? "on" : "off") : minutes.str();
    if (!ini.Save(path))
        return Admin_Fail("cannot write " + path);
    std::printf("%s = %s\n", args[1].c_str(), effective.c_str());
    return 0;
}
