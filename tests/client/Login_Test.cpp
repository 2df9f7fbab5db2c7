// Login and discovery: profiles, the login exchange on either port, the decline messages, logout,
// borrowed logins, the supervisor, the cache folder and the time stamps.

#include "client/Client_Fixture.h"

#include "client/Built_In_Identity.h"
#include "client/Connection_Profile.h"
#include "client/Connection_Settings.h"
#include "net/TqMemoryStream.h"
#include "platform/Date_Time.h"
#include "platform/Files.h"
#include "platform/Special_Folder.h"
#include "platform/Unicode.h"
#include "support/Refusing_Port.h"

#include <cmath>
#include <iomanip>

namespace {

using Login_Test = Client_Test;

Scripted_Peer::Login_Script Answer(const std::string& word)
{
    return [word](Peer_Link& link, const Peer_Login&) {
        link.Send(word);
        link.Close();
    };
}

TEST_F(Login_Test, A_Login_Sends_The_Identity_And_Opens_The_Connection)
{
    const double stamp_before = TqDB_Client::Request_Stamp();
    const TDateTime before = clock.Now_UTC();
    ASSERT_TRUE(Log_In());
    const TDateTime after = clock.Now_UTC();
    EXPECT_TRUE(client->Connected_To_Server());
    EXPECT_EQ(client->Connected_UserName(), u"tester");
    EXPECT_EQ(client->Last_Login_Answer(), "ORV_OK");
    EXPECT_EQ(client->TCP_Port, peer.Port());
    EXPECT_EQ(client->Profile_DB_Folder, Test_Folder);
    EXPECT_EQ(client->Profile_FileName, folder.File("test.orvprofile"));
    // The stamp may not fall below its value before the login, nor below what Date_Of gives for
    // the clock read before the login, whichever of the two is larger.
    EXPECT_GE(TqDB_Client::Request_Stamp(), std::max(stamp_before, Date_Of(before)));

    // Exactly one login reached the peer, and the peer could decipher it, so the identity fields
    // compared below are the ones the client sent.
    std::vector<Peer_Login> logins = peer.Logins();
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_TRUE(logins[0].Deciphered);
    EXPECT_EQ(logins[0].Head.DB_Folder, Test_Folder);
    EXPECT_EQ(logins[0].User.User_Name, u"tester");
    EXPECT_EQ(logins[0].User.Password, Login_Password_Word);
    // The client's clock at the login, cut to a whole 1e-7 day.
    EXPECT_GE(double(logins[0].Head.Client_UTC), before - 1e-7);
    // The lower bound allows 1e-7 below the earlier reading because cutting can take up to that
    // much off. The upper bound needs no slack, since cutting only lowers the value.
    EXPECT_LE(double(logins[0].Head.Client_UTC), after);
    // Scaled by 1e7 in long double, the time must have no fractional part. For example,
    // 40000.1234567 days gives 400001234567 exactly, while an eighth decimal would leave a
    // remainder.
    EXPECT_EQ(std::fmod(double(logins[0].Head.Client_UTC * 1e7L), 1.0), 0.0);
    // Requests after the login go over their own connections.
    client->Get_Online_Users_List(u"");
    // Execute succeeding shows that a new connection works with the identity from the login.
    EXPECT_TRUE(client->Execute());
}

TEST_F(Login_Test, A_Long_User_Name_Is_Cut_And_A_Short_One_Refused)
{
    // Sixty characters are cut to the first fifty and the login still succeeds.
    const std::u16string long_name(60, u'x');
    ASSERT_TRUE(Log_In(long_name));
    EXPECT_EQ(client->Connected_UserName(), std::u16string(50, u'x'));
    client->LogOUT();
    // A one-character name is refused without publishing an error, and the peer's count stays at
    // the single earlier login, so nothing was sent for it.
    EXPECT_FALSE(Log_In(u"x"));
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(peer.Logins().size(), 1u);
}

TEST_F(Login_Test, The_Server_Clock_Sets_The_Offset)
{
    const double server_time = 40000.25;
    // The reply is the accept word followed by the eight raw bytes of a double holding the
    // server's time, 40000.25 days.
    peer.On_Login([server_time](Peer_Link& link, const Peer_Login&) {
        link.Send("ORV_OK" + std::string(reinterpret_cast<const char*>(&server_time), 8));
    });
    const TDateTime before = clock.Now_UTC();
    ASSERT_TRUE(Log_In());
    const TDateTime after = clock.Now_UTC();
    // The offset is local time minus server time. The client's reading lies between before and
    // after, so the offset lies between before minus 40000.25 and after minus 40000.25.
    const double offset = client->System_Clock_Offset_Between_Local_And_Server();
    EXPECT_GE(offset, before - server_time);
    EXPECT_LE(offset, after - server_time);
    // The server's time goes on from its stamp on the client's clock.
    for (TDateTime (TqDB_Client::*now)() const : {&TqDB_Client::NOW_UTC, &TqDB_Client::NOW}) {
        const TDateTime earliest = clock.Now_UTC() - offset;
        const TDateTime value = (client.get()->*now)();
        EXPECT_GE(value, earliest);
        EXPECT_LE(value, clock.Now_UTC() - offset);
    }
}

// A decline on the first port is published and the second port is not tried.
struct Decline {
    // The instantiation's name generator turns this into the case's test name, so it must be
    // unique and contain only letters, digits and underscores.
    const char* Name;
    Scripted_Peer::Login_Script Script;
    std::u16string Message;
};

class Declines_Test : public Client_Test, public ::testing::WithParamInterface<Decline> {};

TEST_P(Declines_Test, Stop_At_The_First_Port)
{
    peer.On_Login(GetParam().Script);
    // The login fails with exactly one published error, and the peer saw a single login, which
    // shows the second port was not tried.
    EXPECT_FALSE(Log_In());
    EXPECT_EQ(Errors(), std::vector<std::u16string>{u"DB ERROR: " + GetParam().Message});
    EXPECT_EQ(peer.Logins().size(), 1u);
    EXPECT_FALSE(client->Connected_To_Server());
}

// Two answer words each map to their own message. A peer that sends nothing and waits for the link
// to close, and one that closes at once, both lead to the clock-settings message.
const Decline Declines[] = {
    {"suspended", Answer("Suspnd"), u"Server has declined the connection: You are suspended by the Administrator!"},
    {"already_connected", Answer("AlrCon"),
     u"Server has declined the connection: Your user might be already connected!"},
    {"silence", [](Peer_Link& link, const Peer_Login&) { link.Wait_Closed(5000); },
     u"Server has declined the connection: Check your system Timezone, Clock and Regional Settings!"},
    {"closed", [](Peer_Link& link, const Peer_Login&) { link.Close(); },
     u"Server has declined the connection: Check your system Timezone, Clock and Regional Settings!"},
};

// Each case is named from Decline::Name, for example "suspended".
INSTANTIATE_TEST_SUITE_P(Login, Declines_Test, ::testing::ValuesIn(Declines),
                         [](const ::testing::TestParamInfo<Decline>& info) { return std::string(info.param.Name); });

TEST_F(Login_Test, Another_Answer_Moves_On_To_The_Second_Port)
{
    // The counter is atomic because the peer runs the script on its own thread. The first login
    // gets a word that is none of the decline words; the second is accepted.
    std::atomic<int> attempts{0};
    peer.On_Login([&attempts](Peer_Link& link, const Peer_Login& login) {
        if (attempts++ == 0)
            Answer("Busy!!")(link, login);
        else
            Scripted_Peer::Accept_Login(link, login);
    });
    // The login ends on the second port with no published error, so an unknown answer is not
    // treated as a decline.
    ASSERT_TRUE(Log_In());
    EXPECT_EQ(client->TCP_Port, peer.Second_Port());
    EXPECT_TRUE(Errors().empty());
    client->LogOUT();
}

TEST_F(Login_Test, The_Port_80_Preference_Tries_The_Alternative_Port_First)
{
    // With this preference the client starts at the peer's second port and stays there, because
    // the login there is accepted.
    Use_Port_80 = true;
    ASSERT_TRUE(Log_In());
    EXPECT_EQ(client->TCP_Port, peer.Second_Port());
}

TEST_F(Login_Test, No_Server_On_Either_Port_Asks_To_Check_The_Network)
{
    // Both server ports are replaced by ports that refuse connections, so neither attempt gets a
    // login exchange and only the network message is published.
    Refusing_Port first, second;
    Set_Server_Ports(first.Port(), second.Port());
    EXPECT_FALSE(Log_In());
    EXPECT_EQ(Errors(), std::vector<std::u16string>{u"DB ERROR: Cannot connect to the server, check your network."});
    EXPECT_FALSE(client->Connected_To_Server());
}

TEST_F(Login_Test, A_Missing_Profile_Fails_Quietly)
{
    // A profile that cannot be found makes LogIN return false before the peer is contacted, and no
    // error is published.
    EXPECT_FALSE(client->LogIN(u"absent.orvprofile", u"tester", "127.0.0.1"));
    EXPECT_TRUE(Errors().empty());
    EXPECT_TRUE(peer.Logins().empty());
}

TEST_F(Login_Test, Logout_Says_Goodbye_And_Disconnects)
{
    ASSERT_TRUE(Log_In());
    // Waits until the peer holds the login link open, so that the logout has a connection to say
    // goodbye on.
    ASSERT_TRUE(peer.Wait_For([&] { return peer.Open_Logins() == 1; }));
    client->LogOUT();
    EXPECT_FALSE(client->Connected_To_Server());
    // Logout clears the profile folder, key, address and port, but Login_To_Static_IP keeps the
    // address that was given at login.
    EXPECT_TRUE(client->Profile_DB_Folder.empty());
    EXPECT_TRUE(client->SappKey.empty());
    EXPECT_TRUE(client->IP_Address().empty());
    EXPECT_EQ(client->TCP_Port, 0);
    EXPECT_EQ(client->Login_To_Static_IP, "127.0.0.1");
    // The peer must see the logout word exactly once and then no open login.
    EXPECT_TRUE(peer.Wait_For([&] { return peer.Word_Count("L/O!") == 1 && peer.Open_Logins() == 0; }));
    EXPECT_FALSE(client->Execute());
}

TEST_F(Login_Test, A_Borrowed_Login_Is_Connected_Without_A_Socket)
{
    ASSERT_TRUE(Log_In());
    // Read-only mode is set before lending, so the test can see the flag carried over to the
    // borrower.
    client->Read_Only_Mode = true;
    TqDB_Client borrower;
    // With true as the second argument the borrower also gets Working_Under_Thread. It reports
    // connected even though it has no messenger of its own.
    EXPECT_TRUE(borrower.Assign_Login(client.get(), true));
    EXPECT_TRUE(borrower.Connected_To_Server());
    EXPECT_EQ(borrower.Messenger(), nullptr);
    EXPECT_TRUE(borrower.Working_Under_Thread);
    EXPECT_TRUE(borrower.Read_Only_Mode);
    EXPECT_EQ(borrower.SappKey, Test_Key);
    EXPECT_EQ(borrower.TCP_Port, peer.Port());
    // Even after Reset, the borrowed login still lets a request execute.
    borrower.Reset();
    borrower.Get_Online_Users_List(u"");
    EXPECT_TRUE(borrower.Execute());
    // The profile's pin goes with the login; the supervisor's login has none.
    client->Profile_Tls_Pin = std::string(Profile_Pin_Size, 'p');
    TqDB_Client pinned;
    EXPECT_TRUE(pinned.Assign_Login(client.get(), false));
    EXPECT_EQ(pinned.Profile_Tls_Pin, client->Profile_Tls_Pin);
    // Logging this client into the supervisor replaces its login and leaves the pin empty.
    client->Login_To_Supervisor_Server();
    EXPECT_TRUE(client->Profile_Tls_Pin.empty());

    TqDB_Client disconnected;
    // Borrowing from a client that never logged in fails, and it disconnects a borrower that was
    // connected before.
    EXPECT_FALSE(borrower.Assign_Login(&disconnected, false));
    EXPECT_FALSE(borrower.Connected_To_Server());
}

TEST_F(Login_Test, The_Default_Client_Lends_Its_Login_To_DM_Server)
{
    // No default client exists until a logged-in client is loaded.
    ASSERT_EQ(TqDB_Client::Default_Client(), nullptr);
    ASSERT_TRUE(Log_In());
    client->Loaded();
    EXPECT_EQ(TqDB_Client::Default_Client(), client.get());
    {
        // A loaded client named DM_Server gets its connection by assignment, and the default stays
        // the first client.
        TqDB_Client module;
        module.Set_Name(u"DM_Server");
        module.Loaded();
        EXPECT_TRUE(module.Connected_Thru_Assignment);
        EXPECT_EQ(TqDB_Client::Default_Client(), client.get());
    }
    // Destroying the default client clears the default.
    client.reset();
    EXPECT_EQ(TqDB_Client::Default_Client(), nullptr);
}

TEST_F(Login_Test, The_Supervisor_Names_The_Database_Server)
{
    // The switch points the supervisor at the peer's second port, so the address lookup goes to
    // the same scripted peer.
    Use_Switches(u"-Supervisor=127.0.0.1:" + Utf8_To_Wide(std::to_string(peer.Second_Port())));
    Read_Connection_Switches();
    ASSERT_FALSE(No_Supervisor);
    // An empty address makes LogIN ask the supervisor. The one request is a Load on the signals
    // table in the supervisor folder, made under the app's user name and keyed by the profile's
    // folder.
    ASSERT_TRUE(client->LogIN(u"test.orvprofile", u"tester", ""));
    std::vector<Peer_Request> requests = peer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Folder, "ORV Supervisor");
    EXPECT_TRUE(requests[0].Deciphered);
    EXPECT_EQ(requests[0].Document.Texts("UserName"), std::vector<std::u16string>{u"ORV_Client_App"});
    EXPECT_EQ(requests[0].Commands(), std::vector<std::u16string>{u"Load"});
    EXPECT_EQ(requests[0].Document.Texts("onTable"), std::vector<std::u16string>{u"ORV_IP Signals"});
    EXPECT_EQ(requests[0].Document.Texts("PsKey"), std::vector<std::u16string>{Test_Folder});
    // An answer without an address leaves the local one.
    EXPECT_EQ(client->IP_Address(), "127.0.0.1");
    // No fixed address was given at login, so none is kept.
    EXPECT_TRUE(client->Login_To_Static_IP.empty());
}

TEST_F(Login_Test, A_Fixed_Address_Never_Asks_The_Supervisor)
{
    Use_Switches(u"-Supervisor=127.0.0.1:" + Utf8_To_Wide(std::to_string(peer.Second_Port())));
    Read_Connection_Switches();
    // Log_In gives a fixed address, so even with a supervisor configured no request reaches the
    // peer.
    ASSERT_TRUE(Log_In());
    EXPECT_TRUE(peer.Requests().empty());
}

TEST_F(Login_Test, The_Supervisor_Client_Is_Connected_By_Assignment)
{
    Use_Switches(u"-Supervisor=127.0.0.1:4321");
    Read_Connection_Switches();
    TqDB_Client supervisor;
    // Address and port come from the switch, and the supervisor folder, user and key are filled
    // in. The client reports connected although the test runs nothing on port 4321.
    supervisor.Login_To_Supervisor_Server();
    EXPECT_TRUE(supervisor.Connected_To_Server());
    EXPECT_EQ(supervisor.IP_Address(), "127.0.0.1");
    EXPECT_EQ(supervisor.TCP_Port, 4321);
    EXPECT_EQ(supervisor.Profile_DB_Folder, u"ORV Supervisor");
    EXPECT_EQ(supervisor.UserName, u"ORV_Client_App");
    EXPECT_EQ(supervisor.SappKey, Supervisor_Key);

    // Without a port in the switch, the main server port is used.
    Use_Switches(u"-Supervisor=127.0.0.1");
    supervisor.Login_To_Supervisor_Server();
    EXPECT_EQ(supervisor.TCP_Port, Server_Ports().Main);

    Use_Switches(u"-NoSupervisor");
    Read_Connection_Switches();
    // With -NoSupervisor the supervisor login does not connect, and the address lookup for a
    // database gives 127.0.0.1.
    supervisor.Login_To_Supervisor_Server();
    EXPECT_FALSE(supervisor.Connected_To_Server());
    EXPECT_EQ(supervisor.Get_DB_IP_From_Supervisor_Server(u"Test DB"), "127.0.0.1");
}

TEST_F(Login_Test, Time_Stamps_Differ_And_Their_Counter_Wraps_After_990)
{
    double previous = 0;
    // Each of 990 calls raises the counter by one and yields a stamp different from the last.
    for (int i = 1; i <= 990; ++i) {
        const double stamp = client->GUTS(true, false);
        EXPECT_EQ(client->TimeStamp_Function_Counter, i);
        EXPECT_NE(stamp, previous);
        previous = stamp;
    }
    // A call with true as the second argument sets the counter back to 1.
    client->GUTS(true, true);
    EXPECT_EQ(client->TimeStamp_Function_Counter, 1);
    // The stamp is the clock cut to 1e-7 day plus the counter in 1e-10 steps.
    auto whole = [&] { return std::trunc(client->NOW() * 1e7) / 1e7; };
    // The clock is read and cut before and after the call, to cover a tick in between.
    const double first = whole();
    const double stamp = client->GUTS(false, false);
    const double last = whole();
    // The counter was 1 after the reset and 2 for this call, so the stamp is a cut reading plus 2
    // × 1e-10. The tolerance of 2e-11 covers double rounding near 4e4 days.
    EXPECT_TRUE(std::fabs(stamp - 2e-10 - first) < 2e-11 || std::fabs(stamp - 2e-10 - last) < 2e-11)
        << std::setprecision(17) << stamp << " " << first << " " << last;
}

TEST_F(Login_Test, Cache_Paths_Stay_Inside_The_Cache_Folder)
{
    // With no profile folder, paths go under NO_ID in the cache folder.
    const std::u16string cache = Local_AppData_Folder() + u"ORV_Cache/";
    EXPECT_EQ(client->Get_DB_FN(u"", u"a.txt"), cache + u"NO_ID/a.txt");
    client->Profile_DB_Folder = u"Test DB";
    // The colon and the question mark in the file name become underscores.
    EXPECT_EQ(client->Get_DB_FN(u"Support Files", u"re:port?.txt"), cache + u"Test DB/Support Files/re_port_.txt");
    // Dot-dot parts are dropped and backslashes count as separators, so the folder becomes x/y. In
    // the file name the slash becomes an underscore, giving ".._z". The folder is also created.
    EXPECT_EQ(client->Get_DB_FN(u"../../x\\..\\y", u"../z"), cache + u"Test DB/x/y/.._z");
    EXPECT_TRUE(Folder_Exists(cache + u"Test DB/x/y/"));
    // The folder is cleared so that later code sees the fixture's state again.
    client->Profile_DB_Folder.clear();
}

TEST_F(Login_Test, Profiles_Are_Found_By_Pattern_Or_Name)
{
    // With an empty name the client searches by pattern and writes the file it chose back into
    // name; here that is the new profile.
    ASSERT_TRUE(Write_Connection_Profile_File(folder.File("another.orvprofile"), {u"Other DB", u"0123456789abcdef"}));
    std::u16string name;
    ASSERT_TRUE(client->Read_Connection_Profile(name));
    EXPECT_EQ(name, folder.File("another.orvprofile"));
    EXPECT_EQ(client->Profile_DB_Folder, u"Other DB");
    EXPECT_EQ(client->SappKey, u"0123456789abcdef");

    // A bare file name is looked up in the test folder.
    name = u"test.orvprofile";
    ASSERT_TRUE(client->Read_Connection_Profile(name));
    EXPECT_EQ(client->Profile_DB_Folder, Test_Folder);

    name = u"missing.orvprofile";
    EXPECT_FALSE(client->Read_Connection_Profile(name));
}

TEST_F(Login_Test, A_Profile_Is_An_Enciphered_Record_Of_230_Bytes)
{
    const std::u16string file = folder.File("layout.orvprofile");
    ASSERT_TRUE(Write_Connection_Profile_File(file, {u"ABC", u"0123456789abcdef"}));
    TqMemoryStream stream;
    ASSERT_TRUE(stream.Load_From_File(file, false));
    ASSERT_EQ(stream.Size(), Profile_Record_Size);
    ASSERT_TRUE(stream.Decode(Profile_Key));
    const uint8_t* record = stream.Memory();
    // Byte 0 holds the folder length and bytes 1 to 40 its text. Byte 41 holds the key length and
    // bytes 42 to 97 the key. Zeros follow to the end.
    EXPECT_EQ(record[0], 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record + 1), 3), "ABC");
    EXPECT_EQ(record[41], 16);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record + 42), 16), "0123456789abcdef");
    for (int i = 98; i < Profile_Record_Size; ++i)
        ASSERT_EQ(record[i], 0) << i;

    // A 41-character folder and a 57-character key are each one past their field, so they are
    // refused.
    EXPECT_FALSE(Write_Connection_Profile_File(file, {std::u16string(41, u'f'), u"0123456789abcdef"}));
    EXPECT_FALSE(Write_Connection_Profile_File(file, {u"ABC", std::u16string(57, u'k')}));
    // A record whose length byte runs past its field is refused.
    stream.Memory()[0] = 41;
    // The length byte of 41 would run into the key's length byte. The record is enciphered again
    // and saved so that the reader sees it.
    stream.Encode(Profile_Key);
    stream.Save_To_File(file, false);
    TqConnection_Profile profile;
    EXPECT_FALSE(Read_Connection_Profile_File(file, profile));
}

// A 32-byte digest 0xA0, 0xA1 ... 0xBF.
std::string Test_Pin()
{
    // Byte i holds 0xA0 + i for i from 0 to 31.
    std::string pin(Profile_Pin_Size, '\0');
    for (size_t i = 0; i < pin.size(); ++i)
        pin[i] = char(0xA0 + i);
    return pin;
}

// The deciphered record of a profile file.
std::string Profile_Record(const std::u16string& file)
{
    TqMemoryStream stream;
    // An empty string is returned when the file cannot be loaded or deciphered, so the comparison
    // with the expected record fails.
    if (!stream.Load_From_File(file, false) || !stream.Decode(Profile_Key))
        return std::string();
    return std::string(reinterpret_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

// Enciphers a record as a profile file.
void Write_Profile_Record(const std::u16string& file, const std::string& record)
{
    TqMemoryStream stream;
    // No padding is added, so a short record gives a short file; the case that ends before the pin
    // relies on this.
    stream.Write(record.data(), int32_t(record.size()));
    stream.Encode(Profile_Key);
    stream.Save_To_File(file, false);
}

TEST_F(Login_Test, A_Pin_Rides_In_The_Reserved_Bytes_Behind_Its_Marker)
{
    const std::u16string file = folder.File("pinned.orvprofile");
    ASSERT_TRUE(Write_Connection_Profile_File(file, {u"ABC", u"0123456789abcdef", Test_Pin()}));
    std::string expected(Profile_Record_Size, '\0');
    expected.replace(0, 4, "\x03" "ABC");
    expected.replace(41, 17, "\x10" "0123456789abcdef");
    // From byte 98 come the four marker bytes, a version byte and a kind byte (both 1), then the
    // 32 pin bytes, ending at byte 136.
    expected.replace(98, 38,
                     "PIN!\x01\x01"
                     "\xA0\xA1\xA2\xA3\xA4\xA5\xA6\xA7\xA8\xA9\xAA\xAB\xAC\xAD\xAE\xAF"
                     "\xB0\xB1\xB2\xB3\xB4\xB5\xB6\xB7\xB8\xB9\xBA\xBB\xBC\xBD\xBE\xBF", 38);
    const std::string record = Profile_Record(file);
    EXPECT_TRUE(record == expected);
    // A 31-byte pin is refused.
    EXPECT_FALSE(Write_Connection_Profile_File(file, {u"ABC", u"0123456789abcdef", std::string(31, 'p')}));

    // How records are read: without the marker there is no pin, whatever the bytes; a marker of a
    // version or kind this program does not know is no profile at all.
    const std::string unpinned = expected.substr(0, 98) + std::string(Profile_Record_Size - 98, '\0');
    std::string other_version = expected, other_kind = expected, no_marker = expected, short_file = unpinned;
    // Byte 101 is the last marker byte, byte 102 the version and byte 103 the kind.
    other_version[102] = 2;
    other_kind[103] = 7;
    no_marker[101] = '?';
    short_file.resize(98);
    const struct {
        const char* name;
        std::string record;
        bool readable;
        std::string pin;
    } cases[] = {
        {"pinned", expected, true, Test_Pin()},
        {"zeros, as before pins", unpinned, true, ""},
        {"no marker", no_marker, true, ""},
        {"ends before the pin", short_file, true, ""},
        {"another version", other_version, false, ""},
        {"another kind", other_kind, false, ""},
    };
    // Each case overwrites the same file and reads it into a fresh profile. The pin must be empty
    // wherever there is none, and every readable record still yields the key.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write_Profile_Record(file, c.record);
        TqConnection_Profile profile;
        ASSERT_EQ(Read_Connection_Profile_File(file, profile), c.readable);
        EXPECT_TRUE(profile.Tls_Pin == c.pin);
        if (c.readable) {
            EXPECT_EQ(profile.Session_Key, u"0123456789abcdef");
        }
    }

    // The client keeps the pin for its connections until it logs out.
    Write_Profile_Record(file, expected);
    std::u16string name = file;
    ASSERT_TRUE(client->Read_Connection_Profile(name));
    EXPECT_TRUE(client->Profile_Tls_Pin == Test_Pin());
    client->LogOUT();
    EXPECT_TRUE(client->Profile_Tls_Pin.empty());
}

}  // namespace
