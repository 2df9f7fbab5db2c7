/*
 * Sets up the shared ground for client tests. A global gtest environment creates the application
 * object, turns the pause between file retries into a no-op and builds the schema before any test
 * runs. Client_Test's constructor then points the connection settings at the scripted peer, writes
 * the test profile into the temporary folder, registers the folder and its key with the peer, and
 * creates a client whose status-bar messages are appended to lines. The destructor releases the
 * client and then puts the ports, profile folder, command line and port-80 flag back to their
 * defaults, so the next test starts from the same global state.
 */
#include "client/Client_Fixture.h"

#include "client/Built_In_Identity.h"
#include "client/Connection_Profile.h"
#include "client/Connection_Settings.h"
#include "data/App_Schema.h"
#include "data/TqScm.h"
#include "data/TqScmTable.h"
#include "platform/Files.h"
#include "platform/Switches.h"
#include "platform/TqApplication.h"
#include "support/Message_Pump.h"

#include <chrono>
#include <cstdlib>

namespace {

// Appends a field to the table; a length of 0 leaves the text length untouched, which is how the
// money and integer fields are added.
void Add_Test_Field(TqScmTable& table, const char16_t* name, TqDataType kind, uint16_t length = 0)
{
    TqScmField& field = *table.Fields.Add();
    field.Name = name;
    field.Kind = kind;
    if (length > 0)
        field.Set_TextLength(length);
}

void Define_Test_Tables(TqScm& scm)
{
    TqScmTable& items = *scm.Tables.Add();
    items.Set_Name(Items_Table);
    // Only the items table sets this flag; the numbers table keeps whatever TqScmTable gives it.
    items.StoreOnBigFile = false;
    Add_Test_Field(items, u"Item Key", qe_String, 20);
    Add_Test_Field(items, u"Item Name", qe_String, 30);
    Add_Test_Field(items, u"Amount", qe_Money);
    Add_Test_Field(items, u"Note", qe_String, 10);
    // Index 3 is the fourth field added, "Note", which is marked spare.
    items.Fields.Items(3)->SpareField = true;
    TqScmTable& numbers = *scm.Tables.Add();
    numbers.Set_Name(Numbers_Table);
    Add_Test_Field(numbers, u"Number Key", qe_Integer);
    Add_Test_Field(numbers, u"Label", qe_String, 10);
}

class Client_Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        Application();
        // File retries no longer sleep during tests; TearDown passes nullptr to undo this.
        Set_File_Retry_Pause([](std::chrono::milliseconds) {});
        Test_Schema();
    }
    void TearDown() override { Set_File_Retry_Pause(nullptr); }
};

// gtest takes ownership of the environment, and registering it during static initialisation makes
// its SetUp run before the first test.
const auto* const Environment = ::testing::AddGlobalTestEnvironment(new Client_Environment);

// The scripted peer speaks plain frames, as a server from before TLS.
const std::u16string Default_Command_Line = u"client_tests -NoSupervisor -LegacyWire";

}  // namespace

TqScm& Test_Schema()
{
    // The static local is built on the first call only; the schema is never deleted and lives
    // until the program ends.
    static TqScm* scm = [] {
        auto* schema = new TqScm(nullptr);
        Define_App_Schema(*schema);
        Define_Test_Tables(*schema);
        return schema;
    }();
    return *scm;
}

Client_Test::Client_Test()
{
    EXPECT_TRUE(local_data.Done());
    // The switches have to be in place before Read_Connection_Switches reads them.
    Use_Switches(u"-NoSupervisor");
    Read_Connection_Switches();
    Set_Server_Ports(peer.Port(), peer.Second_Port());
    Set_Profile_Folder(folder.Folder());
    Write_Connection_Profile_File(folder.File("test.orvprofile"), {Test_Folder, Test_Key});
    peer.Add_Database(Test_Folder, Test_Key);
    // The client is created only after the profile file exists and the peer knows the folder's
    // key.
    client = std::make_unique<TqDB_Client>();
    client->rt_Clock = &clock;
    client->rt_SB_Msg_Ptr = [this](TqTable_Statusbar_Msg_Purpose purpose, const std::u16string& note, double position,
                                   double, const std::u16string& icon) {
        lines.push_back({int(purpose), note, position, icon});
    };
}

Client_Test::~Client_Test()
{
    // The client is released before the global settings it was built against are reset.
    client.reset();
    Set_Server_Ports(5902, 80);
    Set_Profile_Folder(u"");
    Set_Command_Line(Default_Command_Line);
    Use_Port_80 = false;
}

void Client_Test::Connect_By_Assignment(TqDB_Client& target)
{
    target.Set_IP_Address("127.0.0.1");
    target.TCP_Port = peer.Port();
    target.Profile_DB_Folder = Test_Folder;
    target.SappKey = Test_Key;
    target.UserName = u"tester";
    // Address, port, folder, key and user are set directly rather than read from a profile.
    target.Connected_Thru_Assignment = true;
}

bool Client_Test::Log_In(const std::u16string& user)
{
    return client->LogIN(u"test.orvprofile", user, "127.0.0.1");
}

bool Client_Test::Run_Loop_Until(const std::function<bool()>& condition, int timeout_ms)
{
    return Pump_Until(condition, timeout_ms);
}

std::vector<std::u16string> Client_Test::Errors() const
{
    // Keeps only qe_ErrorMsg lines, in the order the sink received them.
    std::vector<std::u16string> errors;
    for (const Status_Line& line : lines)
        if (line.Purpose == qe_ErrorMsg)
            errors.push_back(line.Note);
    return errors;
}

bool Client_Test::Error_Posted(std::u16string_view text) const
{
    // This is a substring match, so an empty text is true as soon as any error has been posted.
    for (const std::u16string& error : Errors())
        if (error.find(text) != std::u16string::npos)
            return true;
    return false;
}

void Client_Test::Use_Switches(const std::u16string& switches)
{
    // The whole command line is replaced, and -LegacyWire is always put first; switches from an
    // earlier call are kept only if they are passed again.
    Set_Command_Line(u"client_tests -LegacyWire " + switches);
}
