/*
 * Implements the support desk. Connect_Support_Client deletes the old profile file, fetches a
 * fresh profile through the default client into KVM_Profile_Filename, then logs the support client
 * in under a new time-stamped user name. Refresh_Agents reuses that login, or makes it, before
 * asking for the online users and filtering them to agent names. The file exchange goes through
 * the default client alone. Fetch_For_Download and Upload strip folders with Download_Name, and
 * Save_Downloaded either moves the cached copy or deletes it. After each confirmed upload,
 * Find_Stored_Name lists the exchange folder to find the name the file was stored under.
 */
#include "app/support/Tkvm_Support_Desk.h"

#include "data/App_Schema.h"
#include "platform/Date_Time.h"
#include "platform/Files.h"
#include "platform/Numbered_File_Name.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace {

constexpr std::u16string_view Agent_Prefix = u"kvmControl_";
constexpr size_t Max_Agent_Name = 50;
constexpr std::u16string_view Profiles_Server_Folder = u"Connection Profiles";
constexpr std::u16string_view Default_Profile = u"ORV Support";
// The server keeps the upload's time to the second or better.
constexpr TDateTime Same_Time_Days = 2.0 / 86400;

// The last two decimal digits of value, zero-padded: 7 gives "07", 2024 gives "24".
std::u16string Two_Digits(int value)
{
    return {char16_t(u'0' + value / 10 % 10), char16_t(u'0' + value % 10)};
}

// One random_device, created on the first call and shared by all later ones; it is used only when
// the desk's Random hook is empty.
uint32_t Any_Random()
{
    static std::random_device device;
    return device();
}

}  // namespace

// Only names longer than the prefix count, so a bare prefix never yields an empty agent; substr
// keeps at most Max_Agent_Name characters after it. The stable sort on lowercased copies orders
// without case, and names that differ only in case keep the server's order. Example:
// "kvmControl_Bob" gives "Bob".
std::vector<std::u16string> Agent_Names(const TqStringList& users)
{
    std::vector<std::u16string> names;
    for (int i = 0; i < users.Data_RowCount(); ++i) {
        const std::u16string user = users.GetStringItem(i);
        if (user.size() > Agent_Prefix.size() && Starts_With_Text(Agent_Prefix, user))
            names.push_back(user.substr(Agent_Prefix.size(), Max_Agent_Name));
    }
    std::stable_sort(names.begin(), names.end(),
                     [](const std::u16string& a, const std::u16string& b) { return Lower_Text(a) < Lower_Text(b); });
    return names;
}

// Example: 5 March at 14:07:09 with random 1297 gives "kvmRemote_0503_14:07:09_bab". 1297 % 36 = 1
// gives 'b', 36 % 36 = 0 gives 'a', and 1 % 36 = 1 gives 'b'.
std::u16string Make_KVM_Username(TDateTime local, uint32_t random)
{
    static constexpr char16_t Letters[] = u"abcdefghijklmnopqrstuvwxyz0123456789";
    const TqDate_Parts date = Decode_Date(local);
    const TqTime_Parts time = Decode_Time(local);
    std::u16string name = u"kvmRemote_" + Two_Digits(date.Day) + Two_Digits(date.Month) + u"_" + Two_Digits(time.Hour) +
                          u":" + Two_Digits(time.Minute) + u":" + Two_Digits(time.Second) + u"_";
    // Three base-36 digits of random, lowest first; everything above 36^3 is dropped.
    for (int i = 0; i < 3; ++i, random /= 36)
        name += Letters[random % 36];
    return name;
}

// Cuts at the last separator of either kind: "C:\docs/report.pdf" leaves "report.pdf" before
// Safe_File_Name. A name ending in a separator passes an empty string on.
std::u16string Download_Name(std::u16string_view typed)
{
    const size_t cut = typed.find_last_of(u"\\/");
    return Safe_File_Name(cut == std::u16string_view::npos ? typed : typed.substr(cut + 1));
}

// Without Stored_As, the message shows the second numbered form of the name to explain the
// numbering scheme.
std::u16string Upload_Message(const Tkvm_Upload_Result& result)
{
    if (!result.Stored_As.empty())
        return u"<b>File stored on the server as: </b>" + result.Stored_As;
    return u"<b>File sent to the server: </b>" + result.Name + u" (the name it is stored under cannot be told " +
           u"from here: a taken name is stored as \"" + Numbered_File_Name(result.Name, 2) + u"\" and so on)";
}

Tkvm_Support_Desk::Tkvm_Support_Desk(TqDB_Client& Default_Client, TqDB_Client& KVM_Client)
    : Default_Client_(Default_Client), KVM_Client_(KVM_Client)
{
}

// Until a profile file name is set, there is nothing to delete.
void Tkvm_Support_Desk::Delete_Profile() const
{
    if (!KVM_Profile_Filename.empty())
        Delete_File(KVM_Profile_Filename);
}

// The old profile is deleted first, so the File_Exists check below cannot be met by a stale file
// from an earlier login. A new user name is made on every login.
bool Tkvm_Support_Desk::Connect_Support_Client()
{
    Delete_Profile();
    const std::u16string profile = (KVM_Profile_Name.empty() ? std::u16string(Default_Profile) : KVM_Profile_Name) +
                                   std::u16string(Profile_Extension);
    Default_Client_.Reset();
    Default_Client_.LoadFile(std::u16string(Profiles_Server_Folder), profile, KVM_Profile_Filename);
    // A failed request returns false without calling Show_Message.
    if (!Default_Client_.Execute())
        return false;
    // The request can succeed yet leave no file; only this case reaches Show_Message, and only
    // when that hook is set.
    if (!File_Exists(KVM_Profile_Filename, 3)) {
        if (Show_Message)
            Show_Message(u"The connection profile of the support server could not be downloaded.");
        return false;
    }
    // The Random hook, when set, makes the letters predictable for tests.
    KVM_Username = Make_KVM_Username(Now_Local(), Random ? Random() : Any_Random());
    return KVM_Client_.LogIN(KVM_Profile_Filename, KVM_Username, std::string());
}

std::vector<std::u16string> Tkvm_Support_Desk::Refresh_Agents()
{
    // A failed request must not list the agents of an earlier one.
    KVM_Client_.Last_Online_Users_List.Clear();
    // Logs in only when not already connected; a failed login gives an empty list.
    if (!KVM_Client_.Connected_To_Server() && !Connect_Support_Client())
        return {};
    KVM_Client_.Reset();
    KVM_Client_.Get_Online_Users_List(u"");
    // Execute's result is not looked at. The list was cleared above, so a failed request yields no
    // agents.
    KVM_Client_.Execute();
    return Agent_Names(KVM_Client_.Last_Online_Users_List);
}

std::u16string Tkvm_Support_Desk::Fetch_For_Download(std::u16string_view typed_name)
{
    // An empty name after stripping returns empty without any request. Otherwise the result is the
    // client's cache path for that folder and name.
    const std::u16string name = Download_Name(typed_name);
    if (name.empty() || !Default_Client_.Exposed_LoadHugeFile(std::u16string(Exchange_Folder), name))
        return {};
    return Default_Client_.Get_DB_FN(std::u16string(Exchange_Folder), name);
}

bool Tkvm_Support_Desk::Save_Downloaded(const std::u16string& cached, const std::u16string& folder,
                                        const std::u16string& name)
{
    // A rename replaces an existing file only once it has succeeded.
    const bool moved = !folder.empty() && !name.empty() && Rename_File(cached, folder + name);
    // Deleting only when the move did not happen means a failed or skipped save, such as an empty
    // folder or name, leaves no cached copy behind.
    if (!moved)
        Delete_File(cached);
    return moved;
}

bool Tkvm_Support_Desk::List_Exchange_Files(TqTable& table)
{
    // Reset keeps an earlier request's work out of this Execute; "*.*" asks for every file.
    Default_Client_.Reset();
    Default_Client_.FilesList(&table, std::u16string(Exchange_Folder), u"*.*", false);
    return Default_Client_.Execute();
}

// Each path is sent on its own, so one failure does not stop the rest. Size and time are read
// before sending so the listing can be matched afterwards. Every stored file costs one more
// listing request.
std::vector<Tkvm_Upload_Result> Tkvm_Support_Desk::Upload(const std::vector<std::u16string>& paths)
{
    std::vector<Tkvm_Upload_Result> results;
    for (const std::u16string& path : paths) {
        // The client sends the name made safe the same way.
        Tkvm_Upload_Result result;
        result.Name = Download_Name(path);
        const TqFile_Info sent = File_Info(path);
        result.Stored = !result.Name.empty() &&
                        Default_Client_.Exposed_SaveHugeFile(std::u16string(Exchange_Folder), result.Name, path);
        if (result.Stored)
            result.Stored_As = Find_Stored_Name(result.Name, sent);
        results.push_back(std::move(result));
    }
    return results;
}

// The server stores an upload under the first of "NAME", "NAME (2)", ... that no other file has: the
// first of them listed with the upload's size and time, passing those held by other files. A name
// not listed ends the search: the upload is not visible there.
std::u16string Tkvm_Support_Desk::Find_Stored_Name(const std::u16string& name, const TqFile_Info& sent)
{
    auto listing = Create_Table(Files_List_Table);
    if (!sent.Found || !List_Exchange_Files(*listing))
        return {};
    // Today's zone offset: a file written across a daylight-saving change is an hour off and not told.
    const TDateTime sent_utc = sent.Write_Time - (Now_Local() - Now_UTC());
    const int rows = listing->RowCount();
    // At most rows candidates can match, since each must appear in the listing. Example: "a.txt"
    // is listed with another size and "a.txt (2)" matches in both size and time, so "a.txt (2)" is
    // returned.
    for (int n = 1; n <= rows; ++n) {
        const std::u16string candidate = Numbered_File_Name(name, n);
        int row = 0;
        while (row < rows && listing->GetField(u"File Name", row) != candidate)
            ++row;
        if (row == rows)
            return {};
        // Same_Time_Days is two seconds, so the times need to agree only within that margin.
        if (int64_t(listing->GetRField(u"File Size in Bytes", row)) == sent.Size &&
            std::fabs(listing->GetRField(u"File DateTime", row) - sent_utc) < Same_Time_Days)
            return candidate;
    }
    return {};
}
