#pragma once
// The support desk's work apart from its page: the support connection's login with a connection
// profile fetched each time into one fixed local file (deleted at start and at exit), the agents
// online, and the file exchange with the support team's server folder. The page (the main window)
// shows what these give and asks the user through the hooks.

#include "client/TqDB_Client.h"
#include "data/TqTable.h"
#include "platform/Files.h"
#include "platform/TqStringList.h"
#include "platform/Types.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// How one upload ended. The server's answer names no file, so the name it was stored under is
// looked up in the folder's listing afterwards; a drop-box hides a customer's own files from it.
struct Tkvm_Upload_Result {
    std::u16string Name;       // the name it was sent under
    bool Stored = false;       // the server confirmed it
    std::u16string Stored_As;  // the name on the server; empty when the listing cannot tell
};

class Tkvm_Support_Desk {
public:
    static constexpr std::u16string_view Profile_Extension = u".orvprofile";
    static constexpr std::u16string_view Exchange_Folder = u"Uploaded from Setup";

    // Default_Client fetches the profile and carries the files; KVM_Client is the support connection.
    Tkvm_Support_Desk(TqDB_Client& Default_Client, TqDB_Client& KVM_Client);

    std::u16string KVM_Profile_Filename;  // where the downloaded profile is kept (Kvm_Profile_Filename())
    std::u16string KVM_Profile_Name;      // the profile-name switch; empty: the default support profile
    std::u16string KVM_Username;
    // Shows a message box (title "System Message"); may be empty.
    std::function<void(const std::u16string&)> Show_Message;
    // Gives the random letters after the login's time stamp; tests fix them.
    std::function<uint32_t()> Random = nullptr;

    // Logs the support connection in with a freshly downloaded profile; true when it is logged in.
    bool Connect_Support_Client();
    // The agents online, sorted (logging the support connection in first when it is not); empty
    // when nobody is, or the connection failed.
    std::vector<std::u16string> Refresh_Agents();
    void Delete_Profile() const;

    // Fetches a file of the exchange folder into the local cache by the name part of what the user
    // typed or picked; its cached path, or empty (the client reported why).
    std::u16string Fetch_For_Download(std::u16string_view typed_name);
    // Moves the cached copy into folder under name; an existing file there is replaced only when the
    // move succeeds. The cached copy is deleted when it could not be moved. False when not saved.
    static bool Save_Downloaded(const std::u16string& cached, const std::u16string& folder, const std::u16string& name);
    // The exchange folder's files (without the deleted ones) into table; false when the request failed.
    bool List_Exchange_Files(TqTable& table);
    // Stores each file in the exchange folder under its own name (no folder), in order.
    std::vector<Tkvm_Upload_Result> Upload(const std::vector<std::u16string>& paths);

private:
    std::u16string Find_Stored_Name(const std::u16string& name, const TqFile_Info& sent);

    TqDB_Client& Default_Client_;
    TqDB_Client& KVM_Client_;
};

// The agents among the login names: those beginning with "kvmControl_" (ASCII letters without
// case), the rest of the name cut to 50 characters, sorted.
std::vector<std::u16string> Agent_Names(const TqStringList& users);
// "kvmRemote_" + local "DDMM_HH:NN:SS" + "_" + three letters or digits of random: 27 characters,
// within the 30 whose characters 11 to 30 name the sessions.
std::u16string Make_KVM_Username(TDateTime local, uint32_t random);
// The name part of a typed or listed file name (after its last "\" or "/"), made safe as a local
// file name; empty when nothing is left.
std::u16string Download_Name(std::u16string_view typed);
// The status line of a confirmed upload: the name it was stored under, or that it cannot be told.
std::u16string Upload_Message(const Tkvm_Upload_Result& result);
