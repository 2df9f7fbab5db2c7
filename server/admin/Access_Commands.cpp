/*
 * Implements the administrator's commands that edit the access entries of server.ini and read
 * files from a server folder. Each command first checks its word count, printing its usage line
 * when it is wrong, and then resolves the named database folder. Edits go through Change_Ini,
 * which loads the ini, lets a TqAccess_Rules setter change it and saves it, so a rejected value
 * leaves the file as it was. Each command returns 0 on success and otherwise the code that
 * Admin_Fail or Admin_Usage gives.
 */
#include "server/admin/Access_Commands.h"

#include "platform/Date_Time.h"
#include "platform/Format.h"
#include "platform/Unicode.h"
#include "server/policy/TqAccess_Rules.h"
#include "server/storage/TqData_Folder.h"

#include <cstdio>
#include <fstream>
#include <functional>

namespace {

// Loads server.ini, lets `change` edit it, and saves it; the exit code.
int Change_Ini(const std::string& dir, const std::function<bool(TqIni_File&, std::string&)>& change)
{
    const std::string path = TqData_Folder(dir).Ini_Path().string();
    TqIni_File ini;
    ini.Load(path);
    std::string problem;
    // Saving happens only after change succeeds; the setter's message becomes the failure text.
    if (!change(ini, problem))
        return Admin_Fail(problem);
    if (!ini.Save(path))
        return Admin_Fail("cannot write " + path);
    return 0;
}

std::vector<std::u16string> Wide_Words(TqAdmin_Args::const_iterator first, TqAdmin_Args::const_iterator last)
{
    std::vector<std::u16string> words;
    for (; first != last; ++first)
        words.push_back(Utf8_To_Wide(*first));
    return words;
}

// The database folder and its server folder named by args[1] and args[2]; false, with the reason
// printed, when either is missing.
bool Find_Server_Folder(const TqAdmin_Args& args, std::u16string& folder)
{
    // args[0] is DIR, args[1] FOLDER and args[2] SERVER_FOLDER; folder receives the name as found,
    // which later messages print instead of args[1].
    const auto found = Admin_Find_Folder(args[0], args[1]);
    if (!found)
        return false;
    folder = *found;
    if (Admin_File_Store(args[0], folder).Folder_Exists(Utf8_To_Wide(args[2])))
        return true;
    Admin_Fail("no server folder \"" + args[2] + "\" in \"" + args[1] + "\"");
    return false;
}

using Folder_Setter = bool (*)(TqIni_File&, std::u16string_view, std::u16string_view, std::string_view, std::string&);

// "files mode" and "files quota": DIR FOLDER SERVER_FOLDER VALUE into server.ini; the exit code.
int Set_Server_Folder_Entry(const TqAdmin_Args& args, const std::string& usage, Folder_Setter set,
                            const std::string& done)
{
    // The four words are DIR FOLDER SERVER_FOLDER VALUE; args[3] goes to the setter unparsed, and
    // the setter reports a bad value through problem.
    if (args.size() != 4)
        return Admin_Usage(usage);
    std::u16string folder;
    if (!Find_Server_Folder(args, folder))
        return 1;
    const int status = Change_Ini(args[0], [&](TqIni_File& ini, std::string& problem) {
        return set(ini, folder, Utf8_To_Wide(args[2]), args[3], problem);
    });
    if (status == 0)
        std::printf("\"%s/%s\" %s\n", Wide_To_Utf8(folder).c_str(), args[2].c_str(), done.c_str());
    return status;
}

}  // namespace

int Admin_Files_Mode(const TqAdmin_Args& args)
{
    // The confirmation text is built before the word count is checked, so args[3] is read only
    // when it exists; "files mode D F S private" prints "F/S" is private.
    return Set_Server_Folder_Entry(args, "files mode DIR FOLDER SERVER_FOLDER public-read|drop-box|private",
                                   TqAccess_Rules::Set_Mode, "is " + (args.size() == 4 ? args[3] : ""));
}

int Admin_Files_Quota(const TqAdmin_Args& args)
{
    // Only the exact text "0" counts as no quota: "0" prints "has no quota", and "50" prints "may
    // hold 50 MB".
    const std::string mb = args.size() == 4 ? args[3] : "";
    return Set_Server_Folder_Entry(args, "files quota DIR FOLDER SERVER_FOLDER MB", TqAccess_Rules::Set_Quota,
                                   mb == "0" ? "has no quota" : "may hold " + mb + " MB");
}

int Admin_Files_List(const TqAdmin_Args& args)
{
    if (args.size() != 3)
        return Admin_Usage("files list DIR FOLDER SERVER_FOLDER");
    std::u16string folder;
    if (!Find_Server_Folder(args, folder))
        return 1;
    std::vector<TqStored_File> files;
    if (!Admin_File_Store(args[0], folder).List(Utf8_To_Wide(args[2]), false, true, u"*", files))
        return Admin_Fail("cannot list \"" + args[2] + "\"");
    // One line per file, with fields separated by tabs: name, size, UTC time to the second and,
    // for a customer's drop, a marker.
    for (const TqStored_File& file : files)
        std::printf("%s\t%lld\t%s%s\n", Wide_To_Utf8(file.Name).c_str(), static_cast<long long>(file.Size),
                    Wide_To_Utf8(Format_Date_Time(u"yyyy-mm-dd hh:nn:ss", file.Time_UTC)).c_str(),
                    file.Dropped ? "\tdropped by a customer" : "");
    return 0;
}

int Admin_Files_Get(const TqAdmin_Args& args)
{
    if (args.size() != 5)
        return Admin_Usage("files get DIR FOLDER SERVER_FOLDER NAME OUT");
    std::u16string folder;
    if (!Find_Server_Folder(args, folder))
        return 1;
    TqOpen_File file;
    if (!Admin_File_Store(args[0], folder).Open(Utf8_To_Wide(args[2]), Utf8_To_Wide(args[3]), true, file))
        return Admin_Fail("no file \"" + args[3] + "\" in \"" + args[2] + "\"");
    // The whole file is read into memory in one piece. OUT is truncated when it is opened, so an
    // existing file there is replaced even if the read then fails.
    std::string bytes(size_t(file.Size()), '\0');
    std::ofstream out(args[4], std::ios::binary | std::ios::trunc);
    if (!file.Read_At(0, bytes.data(), bytes.size()) || !out.write(bytes.data(), std::streamsize(bytes.size())))
        return Admin_Fail("cannot copy \"" + args[3] + "\" to " + args[4]);
    std::printf("%s\n", args[4].c_str());
    return 0;
}

int Admin_Relay_Group(const TqAdmin_Args& args)
{
    // DIR and NAME are required, and every further word is a folder. With no folders the setter
    // gets an empty list, which the printout reports as the group removed.
    if (args.size() < 2)
        return Admin_Usage("relay group DIR NAME [FOLDER...]");
    if (!Admin_Data_Folder_Exists(args[0]))
        return 1;
    std::vector<std::u16string> folders;
    // Every folder must be found; the first unknown one returns 1 before server.ini is touched.
    for (auto it = args.begin() + 2; it != args.end(); ++it) {
        const auto folder = Admin_Find_Folder(args[0], *it);
        if (!folder)
            return 1;
        folders.push_back(*folder);
    }
    const int status = Change_Ini(args[0], [&](TqIni_File& ini, std::string& problem) {
        return TqAccess_Rules::Set_Group(ini, Utf8_To_Wide(args[1]), folders, problem);
    });
    if (status == 0)
        std::printf(folders.empty() ? "relay group \"%s\" removed\n" : "relay group \"%s\" set\n", args[1].c_str());
    return status;
}

int Admin_Relay_Agents(const TqAdmin_Args& args)
{
    if (args.size() < 2)
        return Admin_Usage("relay agents DIR FOLDER [PREFIX...|off]");
    const auto folder = Admin_Find_Folder(args[0], args[1]);
    if (!folder)
        return 1;
    // "off" counts only when it is the sole word after FOLDER. Without prefixes the default list
    // is used, and with "off" an empty list is passed.
    const bool off = args.size() == 3 && args[2] == "off";
    std::vector<std::u16string> prefixes = off ? std::vector<std::u16string>{} : Wide_Words(args.begin() + 2, args.end());
    if (prefixes.empty() && !off)
        prefixes = Default_Agent_Prefixes;
    const int status = Change_Ini(args[0], [&](TqIni_File& ini, std::string& problem) {
        return TqAccess_Rules::Set_Agents(ini, *folder, prefixes, problem);
    });
    if (status == 0)
        std::printf(off ? "\"%s\" is no agents' folder\n" : "\"%s\" is an agents' folder\n",
                    Wide_To_Utf8(*folder).c_str());
    return status;
}
