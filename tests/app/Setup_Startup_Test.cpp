// The start-up switches of orv-setup and the transport settings it makes before any socket opens.

#include "app/setup/Setup_Startup.h"
#include "client/Connection_Settings.h"
#include "net/Sockets.h"
#include "platform/Paths.h"
#include "platform/Switches.h"

#include <gtest/gtest.h>

namespace {

// The tests change process-wide state: the command line, the connection switches, the server ports
// and the no-delay flag. The destructor puts each one back so later tests do not inherit them.
class Setup_Startup_Test : public ::testing::Test {
protected:
    ~Setup_Startup_Test() override
    {
        Set_Command_Line(u"app_tests");
        Read_Connection_Switches();
        Set_Server_Ports(5902, 80);
        Socket_NoDelay = true;
    }
};

TEST_F(Setup_Startup_Test, TheSwitchesOfTheSupportPage)
{
    struct Case {
        std::u16string line;
        bool support;
        bool admin_files;
        std::u16string profile;
        bool open_support;
    };
    // Switches match with "/", "-" or no sign, in any case. Open_Support is true for /SUPPORT or a
    // non-empty profile name. -GetAdminFilesList on its own leaves it false, and an empty
    // -Profile= counts as no profile.
    const Case cases[] = {
        {u"/usr/bin/orv-setup", false, false, u"", false},
        {u"/usr/bin/orv-setup /SUPPORT", true, false, u"", true},
        {u"/usr/bin/orv-setup -getadminfileslist", false, true, u"", false},
        {u"/usr/bin/orv-setup Profile=\"My Office\"", false, false, u"My Office", true},
        {u"/usr/bin/orv-setup -Profile= -GetAdminFilesList", false, true, u"", false},
    };
    for (const Case& c : cases) {
        Set_Command_Line(c.line);
        const TSetup_Switches switches = Read_Setup_Switches();
        EXPECT_EQ(switches.Support, c.support);
        EXPECT_EQ(switches.Admin_Files_List, c.admin_files);
        EXPECT_EQ(switches.Profile_Name, c.profile);
        EXPECT_EQ(switches.Open_Support(), c.open_support);
    }
}

TEST_F(Setup_Startup_Test, TheTransportIsPreparedFromTheSwitches)
{
    // Both socket flags are set true first, so the test shows that Prepare_Transport turns them
    // off rather than finding them already off.
    Socket_NoDelay = true;
    Socket_TimeOuts = true;
    Set_Command_Line(u"/usr/bin/orv-setup -UsePort80 Supervisor=127.0.0.1:4711");
    Prepare_Transport();
    EXPECT_FALSE(Socket_NoDelay);
    EXPECT_FALSE(Socket_TimeOuts);
    EXPECT_TRUE(Use_Port_80);
    // A supervisor on a port of its own is the database server too.
    EXPECT_EQ(Server_Ports().Main, 4711);
    EXPECT_EQ(Server_Ports().Alternative, 4711);
    // The support session's profile is a fixed file name inside the program folder.
    EXPECT_EQ(Kvm_Profile_Filename(), Program_Folder() + u"ORV Support Session.orvprofile");
}

}  // namespace
