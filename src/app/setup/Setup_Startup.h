#pragma once
// The start-up steps of orv-setup that need no window: the switches, the transport's two settings,
// the start-up checks, the schema's caption, the status sink, the stale support profile, and the
// supervisor login. The window runs them from its creation handler; silent mode runs them as well.

#include "data/TqTable_Statusbar_Msg.h"

#include <string>

class TqDB_Client;
class TqScm;

// The switches the application reads besides the connection switches of the server client.
struct TSetup_Switches {
    bool Support = false;             // "support": the support page opens at start
    bool Admin_Files_List = false;    // "GetAdminFilesList": the support page lists the staff's files
    std::u16string Profile_Name;      // "Profile=NAME": the support connection's named profile
    // True when the support page opens at start (the support switch or a profile name).
    bool Open_Support() const { return Support || !Profile_Name.empty(); }
};

// The switch of the support connection's named profile.
inline constexpr std::u16string_view Profile_Switch = u"Profile";
// The file name of the support connection profile kept beside the program while it runs.
inline constexpr std::u16string_view Kvm_Profile_File = u"ORV Support Session.orvprofile";

TSetup_Switches Read_Setup_Switches();
// Before the window: the connection switches, the socket settings (no no-delay, no time-outs).
void Prepare_Transport();
// Where the support connection profile is kept: the program's folder + Kvm_Profile_File.
std::u16string Kvm_Profile_Filename();

// The start-up checks, which end a second copy before it touches anything the running copy uses (its
// support profile, the desktop picture); then the desktop picture that a run which crashed during a
// session left removed is put back. Nothing but the transport settings may come before.
void Run_Startup_Checks(bool instance_check);

struct TSetup_Startup {
    TqDB_Client* Client = nullptr;  // Supervisor_Client
    TqScm* Schema = nullptr;
    TqTable_Statusbar_Msg Sink;     // the status bar's handler
};
// After Run_Startup_Checks: the caption "Version" of "Lastest Update", the sink wired to the client,
// the stale profile deleted, the client made the default and logged into the supervisor. True when
// the login worked (its failure is reported through the sink).
bool Run_Setup_Startup(const TSetup_Startup& startup);
