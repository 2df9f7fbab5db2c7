/*
 * Reads the access and relay rules of server.ini into lists, answers lookups on them, and writes
 * single entries back for the administration commands. From_Ini parses every entry and drops the
 * malformed ones without a word. The lookups scan the lists in order, compare names without case
 * and take the first match. The Set_ functions validate one value and then call Replace_Entry, so
 * each subject keeps one entry per key. They change only the INI; rules already read see the
 * change only after From_Ini runs again.
 */
#include "server/policy/TqAccess_Rules.h"

#include "client/Built_In_Identity.h"
#include "platform/Text.h"
#include "platform/Unicode.h"
#include "server/storage/TqFile_Store.h"

#include <charconv>

namespace {

// Converts quota_mb values: 5 MB is 5 * 1048576 = 5242880 bytes.
constexpr int64_t Bytes_Per_MB = int64_t(1) << 20;
// The longest prefix Set_Agents accepts, counted in UTF-16 units.
constexpr size_t Max_Prefix = 50;
constexpr std::u16string_view Separator = u" | ";

// "SUBJECT: VALUE" split at the first colon; false without one.
bool Split_Entry(const std::string& entry, std::u16string& subject, std::u16string& value)
{
    // The entry is converted first, so the colon search and trimming work on UTF-16 text. The
    // value may be empty, but an empty subject fails.
    const std::u16string text = Utf8_To_Wide(entry);
    const size_t colon = text.find(u':');
    if (colon == std::u16string::npos)
        return false;
    subject = Trim_Below(std::u16string_view(text).substr(0, colon));
    value = Trim_Below(std::u16string_view(text).substr(colon + 1));
    return !subject.empty();
}

// "FOLDER/SERVER_FOLDER".
bool Split_Path(const std::u16string& subject, std::u16string& folder, std::u16string& server_folder)
{
    // Splits at the first slash: "Shop / Inbox" gives "Shop" and "Inbox", while "Shop/" fails.
    const size_t slash = subject.find(u'/');
    if (slash == std::u16string::npos)
        return false;
    folder = Trim_Below(std::u16string_view(subject).substr(0, slash));
    server_folder = Trim_Below(std::u16string_view(subject).substr(slash + 1));
    return !folder.empty() && !server_folder.empty();
}

std::vector<std::u16string> Split_List(const std::u16string& value)
{
    std::vector<std::u16string> items;
    size_t start = 0;
    // The loop runs while start is at most the size, so the part after the last bar is read too.
    // Empty parts are dropped: "A | | B" gives {A, B}, and an empty value gives no items.
    while (start <= value.size()) {
        size_t bar = value.find(u'|', start);
        if (bar == std::u16string::npos)
            bar = value.size();
        const std::u16string item = Trim_Below(std::u16string_view(value).substr(start, bar - start));
        if (!item.empty())
            items.push_back(item);
        start = bar + 1;
    }
    return items;
}

std::u16string Join_List(const std::vector<std::u16string>& items)
{
    std::u16string text;
    for (const std::u16string& item : items) {
        if (!text.empty())
            text += Separator;
        text += item;
    }
    return text;
}

bool Contains(const std::vector<std::u16string>& names, std::u16string_view name)
{
    for (const std::u16string& present : names)
        if (Same_Text(present, name))
            return true;
    return false;
}

// Replaces the entry of `subject` under key (or removes it when value is empty).
void Replace_Entry(TqIni_File& ini, std::string_view section, std::string_view key, std::u16string_view subject,
                   std::u16string_view value)
{
    // Every entry whose subject matches without case is removed, not only the first, so duplicates
    // are cleared as well.
    for (const std::string& entry : ini.Get_All(section, key)) {
        std::u16string present, ignored;
        if (Split_Entry(entry, present, ignored) && Same_Text(present, subject))
            ini.Remove(section, key, entry);
    }
    // An empty value leaves the subject with no entry; this is how a quota of 0 is removed.
    if (!value.empty())
        ini.Add(section, key, Wide_To_Utf8(std::u16string(subject) + u": " + std::u16string(value)));
}

// "MESSAGES_PER_SECOND KB_PER_SECOND [MAX_MESSAGE_BYTES]", each a positive whole number.
bool Parse_Limit(const std::u16string& value, TqRelay_Limit& limit)
{
    const std::string text = Wide_To_Utf8(value);
    // The third number defaults to the Max_Message_Bytes the caller put in limit, so a value with
    // two numbers keeps that size.
    int64_t numbers[3] = {0, 0, int64_t(limit.Max_Message_Bytes)};
    size_t count = 0;
    const char* at = text.data();
    const char* end = text.data() + text.size();
    // Spaces are skipped only before each number. A non-digit, or anything left after the third
    // number, rejects the value.
    while (at < end && count < 3) {
        while (at < end && *at == ' ')
            ++at;
        const auto [next, error] = std::from_chars(at, end, numbers[count]);
        // Each number must lie in 1..2^30.
        if (error != std::errc() || numbers[count] <= 0 || numbers[count] > (int64_t(1) << 30))
            return false;
        ++count;
        at = next;
    }
    if (count < 2 || at != end)
        return false;
    // The second number is in KB: "20 64" gives 20 messages and 65536 bytes per second.
    limit = TqRelay_Limit{double(numbers[0]), double(numbers[1]) * 1024, size_t(numbers[2])};
    return true;
}

bool Valid_Name(std::u16string_view name, const char* what, std::string& problem)
{
    if (TqFile_Store::Is_Safe_Name(name))
        return true;
    problem = "\"" + Wide_To_Utf8(name) + "\" cannot be " + what;
    return false;
}

}  // namespace

std::string_view TqAccess_Rules::Mode_Name(TqFolder_Mode mode)
{
    // Private breaks out of the switch, so "private" is returned both for it and for any value
    // outside the enum.
    switch (mode) {
    case TqFolder_Mode::Public_Read:
        return "public-read";
    case TqFolder_Mode::Drop_Box:
        return "drop-box";
    case TqFolder_Mode::Private:
        break;
    }
    return "private";
}

bool TqAccess_Rules::Parse_Mode(std::string_view text, TqFolder_Mode& mode)
{
    // Each mode's name is compared without case, so "Drop-Box" parses. Unknown text leaves mode
    // untouched.
    for (TqFolder_Mode candidate : {TqFolder_Mode::Private, TqFolder_Mode::Public_Read, TqFolder_Mode::Drop_Box})
        if (Same_Text(Utf8_To_Wide(text), Utf8_To_Wide(Mode_Name(candidate)))) {
            mode = candidate;
            return true;
        }
    return false;
}

TqAccess_Rules TqAccess_Rules::From_Ini(const TqIni_File& ini)
{
    TqAccess_Rules rules;
    std::u16string subject, value, folder, server_folder;
    for (const std::string& entry : ini.Get_All("files", "mode")) {
        Mode_Rule rule;
        if (Split_Entry(entry, subject, value) && Split_Path(subject, rule.Folder, rule.Server_Folder) &&
            Parse_Mode(Wide_To_Utf8(value), rule.Mode))
            rules.modes_.push_back(std::move(rule));
    }
    for (const std::string& entry : ini.Get_All("files", "quota_mb")) {
        Quota_Rule rule;
        if (!Split_Entry(entry, subject, value) || !Split_Path(subject, rule.Folder, rule.Server_Folder))
            continue;
        const std::string megabytes = Wide_To_Utf8(value);
        int64_t mb = 0;
        // A quota of 0 or less is not stored, so Quota returns 0 for it, which means none.
        if (std::from_chars(megabytes.data(), megabytes.data() + megabytes.size(), mb).ec == std::errc() && mb > 0) {
            rule.Bytes = mb * Bytes_Per_MB;
            rules.quotas_.push_back(std::move(rule));
        }
    }
    for (const std::string& entry : ini.Get_All("relay", "group"))
        if (Split_Entry(entry, subject, value))
            rules.groups_.push_back(Group{subject, Split_List(value)});
    for (const std::string& entry : ini.Get_All("relay", "agents"))
        if (Split_Entry(entry, subject, value))
            rules.agents_.push_back(Agents{subject, Split_List(value)});
    const std::pair<const char*, std::vector<Limit_Rule>*> limits[] = {{"customer_limit", &rules.customer_limits_},
                                                                        {"session_limit", &rules.session_limits_}};
    for (const auto& [key, list] : limits)
        for (const std::string& entry : ini.Get_All("relay", key)) {
            // Starts from the session default, so a value with two numbers takes that maximum
            // message size. This holds for customer_limit entries too.
            Limit_Rule rule{{}, Default_Session_Limit};
            if (Split_Entry(entry, rule.Group, value) && Parse_Limit(value, rule.Limit))
                list->push_back(std::move(rule));
        }
    return rules;
}

const TqAccess_Rules::Mode_Rule* TqAccess_Rules::Find_Mode(std::u16string_view folder,
                                                         std::u16string_view server_folder) const
{
    // The first match wins. Set_Mode keeps one entry per subject, but if the file holds two, the
    // earlier one applies.
    for (const Mode_Rule& rule : modes_)
        if (Same_Text(rule.Folder, folder) && Same_Text(rule.Server_Folder, server_folder))
            return &rule;
    return nullptr;
}

TqFolder_Mode TqAccess_Rules::Mode(std::u16string_view folder, std::u16string_view server_folder) const
{
    const Mode_Rule* rule = Find_Mode(folder, server_folder);
    return rule ? rule->Mode : TqFolder_Mode::Private;
}

bool TqAccess_Rules::Has_Mode(std::u16string_view folder, std::u16string_view server_folder) const
{
    return Find_Mode(folder, server_folder) != nullptr;
}

int64_t TqAccess_Rules::Quota(std::u16string_view folder, std::u16string_view server_folder) const
{
    for (const Quota_Rule& rule : quotas_)
        if (Same_Text(rule.Folder, folder) && Same_Text(rule.Server_Folder, server_folder))
            return rule.Bytes;
    return 0;
}

const TqAccess_Rules::Group* TqAccess_Rules::Group_Of(std::u16string_view folder) const
{
    // Set_Group refuses a folder that is already in another group, so normally at most one group
    // matches.
    for (const Group& group : groups_)
        if (Contains(group.Folders, folder))
            return &group;
    return nullptr;
}

bool TqAccess_Rules::Is_Agents_Folder(std::u16string_view folder) const
{
    for (const Agents& agents : agents_)
        if (Same_Text(agents.Folder, folder))
            return true;
    return false;
}

std::u16string TqAccess_Rules::Reserved_To(std::u16string_view user) const
{
    // Agents' folders and their prefixes are tried in file order, and the first match decides.
    for (const Agents& agents : agents_)
        for (const std::u16string& prefix : agents.Prefixes)
            if (Starts_With_Text(prefix, user))
                return agents.Folder;
    return {};
}

bool TqAccess_Rules::Scope_Has_Agents(std::u16string_view folder) const
{
    const Group* group = Group_Of(folder);
    if (!group)
        return Is_Agents_Folder(folder);
    for (const std::u16string& member : group->Folders)
        if (Is_Agents_Folder(member))
            return true;
    return false;
}

std::vector<std::u16string> TqAccess_Rules::Reachable_From(std::u16string_view folder) const
{
    const Group* group = Group_Of(folder);
    if (!group)
        return {std::u16string(folder)};
    // Customers of a group with agents reach only the agents; everyone else the whole group.
    const bool agents_only = Scope_Has_Agents(folder) && !Is_Agents_Folder(folder);
    // With a group {Help, Shop, Staff} where Staff is an agents' folder, Shop gets {Staff} and
    // Staff gets all three.
    std::vector<std::u16string> folders;
    for (const std::u16string& member : group->Folders)
        if (!agents_only || Is_Agents_Folder(member))
            folders.push_back(member);
    return folders;
}

TqRelay_Limit TqAccess_Rules::Limit_Of(const std::vector<Limit_Rule>& rules, std::u16string_view folder,
                                       const TqRelay_Limit& fallback) const
{
    const Group* group = Group_Of(folder);
    const Limit_Rule* any = nullptr;
    // A rule naming the folder's group returns at once. A "*" rule is kept as the fallback, the
    // last one found winning. A folder in no group can get only the "*" rule or the default.
    for (const Limit_Rule& rule : rules) {
        if (group && Same_Text(rule.Group, group->Name))
            return rule.Limit;
        if (rule.Group == u"*")
            any = &rule;
    }
    return any ? any->Limit : fallback;
}

TqRelay_Limit TqAccess_Rules::Customer_Limit(std::u16string_view folder) const
{
    return Limit_Of(customer_limits_, folder, Default_Customer_Limit);
}

TqRelay_Limit TqAccess_Rules::Session_Limit(std::u16string_view folder) const
{
    return Limit_Of(session_limits_, folder, Default_Session_Limit);
}

std::u16string TqAccess_Rules::Relay_Scope(std::u16string_view folder) const
{
    const Group* group = Group_Of(folder);
    // Lowercased, so the same group spelled with different case yields one scope string, such as
    // "group sales".
    return group ? u"group " + Lower_Text(group->Name) : u"folder " + Lower_Text(folder);
}

bool TqAccess_Rules::Set_Mode(TqIni_File& ini, std::u16string_view folder, std::u16string_view server_folder,
                              std::string_view mode, std::string& problem)
{
    TqFolder_Mode parsed;
    if (!Parse_Mode(mode, parsed)) {
        problem = "\"" + std::string(mode) + "\" is not a mode (public-read, drop-box or private)";
        return false;
    }
    if (!Valid_Name(server_folder, "a server folder", problem))
        return false;
    Replace_Entry(ini, "files", "mode", std::u16string(folder) + u"/" + std::u16string(server_folder),
                  Utf8_To_Wide(Mode_Name(parsed)));
    return true;
}

bool TqAccess_Rules::Set_Quota(TqIni_File& ini, std::u16string_view folder, std::u16string_view server_folder,
                               std::string_view megabytes, std::string& problem)
{
    int64_t mb = -1;
    const auto [end, error] = std::from_chars(megabytes.data(), megabytes.data() + megabytes.size(), mb);
    // from_chars must consume the whole text, so "10MB", "-1" or an empty string fail. 0 is
    // accepted and removes the quota.
    if (error != std::errc() || end != megabytes.data() + megabytes.size() || mb < 0 || mb > (int64_t(1) << 30)) {
        problem = "\"" + std::string(megabytes) + "\" is not a quota in MB (0: none)";
        return false;
    }
    if (!Valid_Name(server_folder, "a server folder", problem))
        return false;
    Replace_Entry(ini, "files", "quota_mb", std::u16string(folder) + u"/" + std::u16string(server_folder),
                  mb > 0 ? Utf8_To_Wide(std::to_string(mb)) : u"");
    return true;
}

bool TqAccess_Rules::Set_Group(TqIni_File& ini, std::u16string_view name, const std::vector<std::u16string>& folders,
                               std::string& problem)
{
    if (!Valid_Name(name, "a relay group's name", problem))
        return false;
    // Reads the groups as the INI holds them now. A folder already in this same group passes, so a
    // group can be set again with a changed list.
    const TqAccess_Rules present = From_Ini(ini);
    for (const std::u16string& folder : folders) {
        const Group* other = present.Group_Of(folder);
        if (other && !Same_Text(other->Name, name)) {
            problem = "\"" + Wide_To_Utf8(folder) + "\" is in the relay group \"" + Wide_To_Utf8(other->Name) + "\"";
            return false;
        }
        if (Same_Text(folder, Supervisor_DB_Folder)) {
            problem = "the supervisor's folder relays no messages";
            return false;
        }
    }
    // An empty folder list writes no entry and so removes the group.
    Replace_Entry(ini, "relay", "group", name, Join_List(folders));
    return true;
}

bool TqAccess_Rules::Set_Agents(TqIni_File& ini, std::u16string_view folder, const std::vector<std::u16string>& prefixes,
                                std::string& problem)
{
    // A prefix must not be empty, be longer than 50 units, contain the bar, or have edges that
    // Trim_Below would strip. Any of these would read back differently through Split_List.
    for (const std::u16string& prefix : prefixes)
        if (prefix.empty() || prefix.size() > Max_Prefix || prefix.find(u'|') != std::u16string::npos ||
            Trim_Below(prefix) != prefix) {
            problem = "\"" + Wide_To_Utf8(prefix) + "\" cannot be a login name prefix";
            return false;
        }
    // An empty prefix list removes the agents entry, so the folder is no longer an agents' folder.
    Replace_Entry(ini, "relay", "agents", folder, Join_List(prefixes));
    return true;
}
