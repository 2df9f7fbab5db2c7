#pragma once
// Who may reach what, as the administrator set it in server.ini:
//
//   [files]  mode = FOLDER/SERVER_FOLDER: public-read | drop-box | private
//            quota_mb = FOLDER/SERVER_FOLDER: MB
//   [relay]  group = NAME: FOLDER | FOLDER ...
//            agents = FOLDER: PREFIX | PREFIX ...
//            customer_limit = GROUP: MESSAGES_PER_SECOND KB_PER_SECOND [MAX_MESSAGE_BYTES]
//            session_limit = GROUP: MESSAGES_PER_SECOND KB_PER_SECOND [MAX_MESSAGE_BYTES]
//
// A server folder without a mode is private. Messages are relayed only inside one relay group (a
// folder in no group is a group of its own); the supervisor's folder is in none and gets no
// relayed message. An agents' folder is where its staff log in: login names that begin with one of
// its prefixes are reserved to it, its logins see every file of the public folder's drop-boxes, and
// in a group with an agents' folder the other folders' logins may message only the agents.
// What one login may send through the relay: customers of a group with an agents' folder the
// customer limit, everyone else (agents, a session's frames, peers of a group without agents) the
// session limit; GROUP "*" sets the limit of every group without one of its own.
// Names (folders, prefixes) compare by ASCII letters without case; ':' , '/' and '|' cannot occur
// in folder names, so they separate the parts.

#include "server/policy/TqIni_File.h"
#include "server/relay/TqSend_Allowance.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class TqFolder_Mode : uint8_t { Private, Public_Read, Drop_Box };

class TqAccess_Rules {
public:
    struct Mode_Rule {
        std::u16string Folder, Server_Folder;
        TqFolder_Mode Mode = TqFolder_Mode::Private;
    };
    struct Quota_Rule {
        std::u16string Folder, Server_Folder;
        int64_t Bytes = 0;
    };
    struct Group {
        std::u16string Name;
        std::vector<std::u16string> Folders;
    };
    struct Agents {
        std::u16string Folder;
        std::vector<std::u16string> Prefixes;
    };
    struct Limit_Rule {
        std::u16string Group;
        TqRelay_Limit Limit;
    };

    // Entries that do not parse are skipped.
    static TqAccess_Rules From_Ini(const TqIni_File& ini);

    TqFolder_Mode Mode(std::u16string_view folder, std::u16string_view server_folder) const;
    // Whether the administrator set a mode for the server folder.
    bool Has_Mode(std::u16string_view folder, std::u16string_view server_folder) const;
    // The quota in bytes, 0 for none.
    int64_t Quota(std::u16string_view folder, std::u16string_view server_folder) const;
    // The group a folder belongs to; nothing when it is in none.
    const Group* Group_Of(std::u16string_view folder) const;
    bool Is_Agents_Folder(std::u16string_view folder) const;
    // The agents' folder a login name is reserved to; empty when it is reserved to none.
    std::u16string Reserved_To(std::u16string_view user) const;
    // Which folders' logins a login of this folder may message (itself included unless the rules
    // allow only the agents), and whose users its online list shows: its own and those.
    std::vector<std::u16string> Reachable_From(std::u16string_view folder) const;
    // A short name for the set of folders that relay among themselves: "group NAME" or "folder NAME".
    std::u16string Relay_Scope(std::u16string_view folder) const;
    // True when the folder's group has an agents' folder (so its customers may message only agents).
    bool Scope_Has_Agents(std::u16string_view folder) const;
    // The relay limits of a folder's logins.
    TqRelay_Limit Customer_Limit(std::u16string_view folder) const;
    TqRelay_Limit Session_Limit(std::u16string_view folder) const;

    // The administrator's side: each replaces the entry of its subject in the INI (or removes it,
    // for an empty value). False with a problem when the value is not valid.
    static bool Set_Mode(TqIni_File& ini, std::u16string_view folder, std::u16string_view server_folder,
                         std::string_view mode, std::string& problem);
    static bool Set_Quota(TqIni_File& ini, std::u16string_view folder, std::u16string_view server_folder,
                          std::string_view megabytes, std::string& problem);
    static bool Set_Group(TqIni_File& ini, std::u16string_view name, const std::vector<std::u16string>& folders,
                          std::string& problem);
    static bool Set_Agents(TqIni_File& ini, std::u16string_view folder, const std::vector<std::u16string>& prefixes,
                           std::string& problem);

    static std::string_view Mode_Name(TqFolder_Mode mode);
    static bool Parse_Mode(std::string_view text, TqFolder_Mode& mode);

private:
    const Mode_Rule* Find_Mode(std::u16string_view folder, std::u16string_view server_folder) const;
    TqRelay_Limit Limit_Of(const std::vector<Limit_Rule>& rules, std::u16string_view folder,
                           const TqRelay_Limit& fallback) const;

    std::vector<Mode_Rule> modes_;
    std::vector<Quota_Rule> quotas_;
    std::vector<Group> groups_;
    std::vector<Agents> agents_;
    std::vector<Limit_Rule> customer_limits_, session_limits_;
};

// The prefixes an agents' folder reserves when the administrator names none: the agents' own
// logins and their viewing sessions.
inline const std::vector<std::u16string> Default_Agent_Prefixes{u"kvmControl_", u"kvmSession_"};
