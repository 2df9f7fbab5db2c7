// The system's own server client against this server: what the client writes, the server reads,
// and what the server answers fills the client's tables, byte for byte.

#include "server/Server_Fixture.h"

#include "client/Built_In_Identity.h"
#include "client/Connection_Profile.h"
#include "client/Connection_Settings.h"
#include "client/TqDB_Client.h"
#include "data/App_Schema.h"
#include "data/TqPrvTable.h"
#include "platform/Date_Time.h"
#include "platform/Switches.h"
#include "platform/TqApplication.h"
#include "platform/TqClock.h"


namespace {

// The command line must hold -LegacyWire before Start, so the server starts without TLS. The
// client is then pointed at the fixture's port and the test folder with that folder's key.
class Client_Compatibility_Test : public Server_Test {
protected:
    Client_Compatibility_Test()
    {
        // The fixture's server has no certificate: a server from before TLS.
        Set_Command_Line(u"server_tests -LegacyWire");
        Start();
        client.Set_Working_Under_Thread(true);
        client.Set_IP_Address("127.0.0.1");
        client.TCP_Port = Port();
        client.Profile_DB_Folder = Test_Folder;
        client.SappKey = Key(Test_Folder);
        client.UserName = u"tester";
        client.Connected_Thru_Assignment = true;
    }
    // Puts back the plain command line, so a fixture started later runs without the switch.
    ~Client_Compatibility_Test() override { Set_Command_Line(u"server_tests"); }

    // The catalog page's query table.
    static std::unique_ptr<TqPrvTable> Catalog_Query()
    {
        // A query table over the catalog with four string fields, each linked to the catalog field
        // of the same name. GlobalInit runs only after all fields are added.
        auto table = std::make_unique<TqPrvTable>();
        table->Set_Name(u"App_UpdatesQry");
        table->TableName = App_Updates_Table;
        for (const char16_t* name : {u"Application Name", u"Lastest Update", u"Size in MB", u"Category"}) {
            TQPrvField* field = table->Fields.AddNew(name, u"", qe_String, false, 0, qe_Edit, false, false, false);
            field->Link_To_Field = name;
        }
        table->GlobalInit();
        return table;
    }

    TqDB_Client client;
};

TEST_F(Client_Compatibility_Test, SaveQueryLoadAndDeleteThroughTheClient)
{
    auto apps = Create_Table(App_Updates_Table);
    auto shortcuts = Create_Table(App_Shortcuts_Table);
    ASSERT_TRUE(apps && shortcuts);
    apps->SetField(u"Application Name", 0, u"Compatible App");
    // The value 1/3 + 1 is later compared with EXPECT_EQ, so the Extended must cross the wire to
    // the server and back bit for bit.
    apps->SetRField(u"Lastest Update", 0, 1.0L / 3 + 1);
    apps->SetRField(u"Category", 0, 4);
    apps->SetRField(u"Size in MB", 0, 12.5L);
    // Two shortcut rows: row 0 exists already, and Add(true) makes row 1 for the second before its
    // fields are set.
    shortcuts->SetField(u"Title", 0, u"First");
    shortcuts->SetField(u"Target FileName", 0, u"first.sh");
    shortcuts->Add(true);
    shortcuts->SetField(u"Title", 1, u"Second");
    shortcuts->SetField(u"Target FileName", 1, u"second.sh");
    ASSERT_TRUE(client.Reset());
    client.Save(apps.get(), {shortcuts.get()}, u"N");
    ASSERT_TRUE(client.Execute());

    auto catalog = Catalog_Query();
    ASSERT_TRUE(client.Reset());
    client.Query(catalog.get(), true, u"", u"N");
    // The two Category values, 4 and 5, and an empty password condition together must match
    // exactly the one saved app.
    client.Where_SameVal(u"Category", Extended(4));
    client.Where_SameVal(u"Category", Extended(5));
    client.Where_SameVal(u"Pw for Custom", std::u16string());
    client.Close_Query();
    ASSERT_TRUE(client.Execute());
    ASSERT_EQ(catalog->RowCount(), 1);
    EXPECT_EQ(catalog->GetField(u"Application Name", 0), u"Compatible App");
    EXPECT_EQ(catalog->GetRField(u"Lastest Update", 0), 1.0L / 3 + 1);
    EXPECT_EQ(catalog->GetRField(u"Size in MB", 0), 12.5L);
    // The server reflects the peer address it saw, here the loopback address the client connected
    // from.
    EXPECT_EQ(client.Last_Transaction.IP_Reflection, u"127.0.0.1");

    auto loaded = Create_Table(App_Shortcuts_Table);
    ASSERT_TRUE(client.Reset());
    // Loads the shortcuts by application name. Both rows come back, with row 1 being the second
    // shortcut saved.
    client.Load(loaded.get(), u"Compatible App", u"N");
    ASSERT_TRUE(client.Execute());
    ASSERT_EQ(loaded->RowCount(), 2);
    EXPECT_EQ(loaded->GetField(u"Application Name", 1), u"Compatible App");
    EXPECT_EQ(loaded->GetField(u"Target FileName", 1), u"second.sh");

    ASSERT_TRUE(client.Reset());
    // After the delete, the same category query finds nothing, so the catalog table is empty.
    client.Delete(apps.get(), u"N");
    ASSERT_TRUE(client.Execute());
    ASSERT_TRUE(client.Reset());
    client.Query(catalog.get(), true, u"", u"N");
    client.Where_SameVal(u"Category", Extended(4));
    client.Close_Query();
    ASSERT_TRUE(client.Execute());
    EXPECT_TRUE(catalog->Empty(0));
}

TEST_F(Client_Compatibility_Test, ServerErrorsReachTheClient)
{
    auto apps = Create_Table(App_Updates_Table);
    apps->SetField(u"Application Name", 0, u"Nope");
    // Pointed at the supervisor's folder with its own key, the catalog save is refused. The
    // server's error must reach the client as a failed Execute with the message already published.
    client.Profile_DB_Folder = u"ORV Supervisor";
    client.SappKey = Key(u"ORV Supervisor");
    ASSERT_TRUE(client.Reset());
    client.Save(apps.get(), u"N");
    EXPECT_FALSE(client.Execute());
    EXPECT_TRUE(client.Error_Msg_Already_Published);
}

TEST_F(Client_Compatibility_Test, LoggedInClientsExchangeMessages)
{
    // Both server ports are set to the fixture's port for the logins. At the end they are set to
    // 5902 and 80 and the profile folder is cleared, so later tests start from those values.
    Set_Server_Ports(Port(), Port());
    Set_Profile_Folder(temp_.Folder());
    // The profile file holds the test folder and its key, and LogIN reads it by file name from the
    // profile folder.
    ASSERT_TRUE(Write_Connection_Profile_File(temp_.File("test.orvprofile"), {Test_Folder, Key(Test_Folder)}));
    // The customer's machine runs ten days ahead: the server, told not to check clocks, lets it in,
    // and the customer keeps the difference from the server's stamp.
    Set_Policy("clock_tolerance_minutes", "0");
    TqClock ahead;
    // 10 × 86400 × 1000 = 864000000 ms puts the customer's clock ten days ahead.
    ahead.Advance_Ms(10LL * 86400 * 1000);
    TqDB_Client customer, agent;
    customer.rt_Clock = &ahead;
    std::string received;
    // Stores the payload and appends "/" and the type, so "connect me" sent as type 116 reads
    // "connect me/116".
    agent.New_Message = [&received](uint8_t type, TqMemoryStream& source) {
        received.assign(reinterpret_cast<const char*>(source.Memory()), size_t(source.Size()));
        received += "/" + std::to_string(type);
    };
    // The offset must lie between customer_before − server_after and customer_after −
    // server_before. Since TDateTime counts days, being above 9.0 means more than nine of the ten
    // days were kept.
    const TDateTime server_before = Now_UTC(), customer_before = ahead.Now_UTC();
    ASSERT_TRUE(customer.LogIN(u"test.orvprofile", u"kvmRemote_0101_10:00:00", "127.0.0.1"));
    const TDateTime server_after = Now_UTC(), customer_after = ahead.Now_UTC();
    EXPECT_GE(customer.System_Clock_Offset_Between_Local_And_Server(), customer_before - server_after);
    EXPECT_LE(customer.System_Clock_Offset_Between_Local_And_Server(), customer_after - server_before);
    EXPECT_GT(customer.System_Clock_Offset_Between_Local_And_Server(), 9.0);
    ASSERT_TRUE(agent.LogIN(u"test.orvprofile", u"kvmControl_Alpha", "127.0.0.1"));
    customer.SendMessageAnsiText(u"kvmControl_Alpha", 116, "connect me");
    // Runs the application's loop until the agent's handler has received something or the 5000
    // limit passes.
    Application().Run_Until([&received] { return !received.empty(); }, 5000);
    EXPECT_EQ(received, "connect me/116");

    ASSERT_TRUE(customer.Reset());
    customer.Get_Online_Users_List(u"");
    ASSERT_TRUE(customer.Execute());
    // The online users come back in login order, joined by CR LF.
    EXPECT_EQ(customer.Last_Online_Users_List.Text(), u"kvmRemote_0101_10:00:00\r\nkvmControl_Alpha");
    customer.LogOUT();
    agent.LogOUT();
    Set_Server_Ports(5902, 80);
    Set_Profile_Folder(u"");
}

}  // namespace
