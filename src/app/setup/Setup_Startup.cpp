/*
 * Handles setup startup. It reads the command-line switches, sets the transport's ports and socket
 * options, runs the operating-system and single-instance checks, and connects the client.
 * Run_Setup_Startup points the client's messages at the given sink, deletes the stored profile
 * file, and logs in to the supervisor.
 */
#include "app/setup/Setup_Startup.h"

#include "client/Connection_Settings.h"
#include "client/TqDB_Client.h"
#include "data/App_Schema.h"
#include "data/TqScm.h"
#include "data/TqScmField.h"
#include "net/Sockets.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Switches.h"
#include "platform/os/Startup_Checks.h"
#include "platform/os/Wallpaper.h"

TSetup_Switches Read_Setup_Switches()
{
    TSetup_Switches switches;
    switches.Support = Switch_Present(u"support");
    switches.Admin_Files_List = Switch_Present(u"GetAdminFilesList");
    switches.Profile_Name = Switch_Value(Profile_Switch);
    return switches;
}

void Prepare_Transport()
{
    Read_Connection_Switches();
    // A supervisor on a port of its own (a local server) serves as the database server too.
    const uint16_t port = Supervisor_Address().Port;
    // Port 0 means no supervisor port was given, so the default server ports stay.
    if (port != 0)
        Set_Server_Ports(port, port);
    Socket_NoDelay = false;
    Socket_TimeOuts = false;
}

std::u16string Kvm_Profile_Filename()
{
    return Program_Folder() + std::u16string(Kvm_Profile_File);
}

void Run_Startup_Checks(bool instance_check)
{
    // The check's argument is the negation of instance_check.
    Check_OS_And_Single_Instance(!instance_check);
    Desktop_Wallpaper(true);
}

bool Run_Setup_Startup(const TSetup_Startup& startup)
{
    // Renames the version column's caption only when a schema is given.
    if (startup.Schema)
        if (TqScmField* field = startup.Schema->FindField(App_Updates_Table, u"Lastest Update"))
            field->Set_Field_Caption(u"Version");
    if (!startup.Client)
        return false;
    // The sink is attached before login, so connection messages reach it.
    startup.Client->rt_SB_Msg_Ptr = startup.Sink;
    Delete_File(Kvm_Profile_Filename());
    startup.Client->Loaded();
    startup.Client->Login_To_Supervisor_Server();
    return startup.Client->Connected_To_Server();
}
