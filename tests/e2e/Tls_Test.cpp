// TLS against the real server: the client's batches, login connection, messages and large files
// run over TLS verified with the data folder's own CA; certificates the client must not accept
// are refused with their reason; a profile's pin reaches the server without its CA and refuses
// every other key; an impostor that a DNS answer points to gets nothing into the
// catalog; plain frames are served only where server.ini allows them, and LegacyWire reaches a
// server that has no TLS at all.

#include "e2e/Setup_Fixture.h"

#include "client/Connection_Profile.h"
#include "client/Connection_Settings.h"
#include "data/App_Schema.h"
#include "data/TqPrvTable.h"
#include "e2e/Child_Program.h"
#include "net/Sockets.h"
#include "net/Tls_Authority.h"
#include "net/TqTls_Channel.h"
#include "platform/Paths.h"
#include "platform/Switches.h"
#include "platform/Unicode.h"
#include "server/Request_Writer.h"
#include "server/Server_Fixture.h"
#include "support/Dnsmasq_Server.h"

#include <fstream>

namespace fs = std::filesystem;

namespace {

constexpr int64_t Day = 24 * 3600;

class Tls_Test : public E2e_Test {
protected:
    // Replaces the server's certificate with one from the given CA key and certificate, and serves
    // with it.
    void Serve_Certificate(const std::string& ca_key, const std::string& ca_certificate, const TqTls_Issue& issue)
    {
        std::string error;
        ASSERT_TRUE(Issue_Tls_Certificate(ca_key, ca_certificate, issue, (Data() / "tls" / "server.key").string(),
                                          (Data() / "tls" / "server.crt").string(), error))
            << error;
        Restart_Server();
    }
    void Append_Ini(const std::string& text) { std::ofstream(Data() / "server.ini", std::ios::app) << text; }
    // A batch of the online users; its status lines in status.
    bool Query(TqDB_Client& client)
    {
        client.Reset();
        client.Get_Online_Users_List(u"");
        return client.Execute();
    }
    // A raw plain request to a folder, as a client from before TLS sends it.
    bool Plain_Request(const std::u16string& folder)
    {
        Request_Writer request;
        request.Request(u"Get Online Users List");
        request.End_Request();
        Answer_Reader answer;
        return Run_Raw_Batch(Port(), request, answer, folder, Data_Folder_Key(folder));
    }
    std::u16string Data_Folder_Key(const std::u16string& folder) { return TqData_Folder(Data()).Session_Key(folder); }
    // A profile of the test's folder with the given pin, in the profile folder.
    void Write_Profile(const std::u16string& name, const std::string& pin)
    {
        ASSERT_TRUE(Write_Connection_Profile_File(From_Os_Path((Data() / "profiles" / Wide_To_Utf8(name)).string()),
                                                  {E2e_Folder, Data_Folder_Key(E2e_Folder), pin}));
    }
    // Logs in at the server's address with a profile; the status lines go to status.
    bool Log_In_At_Address(TqDB_Client& client, const std::u16string& profile, const std::u16string& user,
                           Status_Record& status)
    {
        status.Attach(client);
        return client.LogIN(profile, user, "127.0.0.1");
    }
    // The clients' command line with or without the CaFile switch.
    void Trust_Ca_File(bool trusted)
    {
        Set_Command_Line(u"e2e_tests Supervisor=127.0.0.1:" + Utf8_To_Wide(std::to_string(Port())) +
                         (trusted ? u" " + Utf8_To_Wide(Ca_Switch()) : u""));
    }
    // The server's log holds the text, within a few seconds (lines come as connections close).
    bool Log_Has(const std::string& text) const
    {
        return Run_Loop_Until(
            [&] { return Read_File(Data() / "logs" / "orv-server.log").find(text) != std::string::npos; });
    }
};

}  // namespace

TEST_F(Tls_Test, LoginQueryMessagesAndLargeFilesRunOverVerifiedTls)
{
    auto ann = Logged_In(E2e_Profile, u"Ann");
    auto bob = Logged_In(E2e_Profile, u"Bob");
    std::vector<std::string> received;
    bob->New_Message = [&](uint8_t, TqMemoryStream& source) {
        received.emplace_back(reinterpret_cast<const char*>(source.Memory()), size_t(source.Size()));
    };
    ASSERT_TRUE(Query(*ann));
    EXPECT_NE(ann->Last_Online_Users_List.Text().find(u"Bob"), std::u16string::npos);
    ann->SendMessageAnsiText(u"Bob", 7, "over TLS");
    EXPECT_TRUE(Run_Loop_Until([&] { return !received.empty(); }));
    EXPECT_EQ(received, std::vector<std::string>{"over TLS"});

    // Large files both ways: a drop for the staff, and a file of theirs fetched back whole.
    auto supervisor = Supervisor_Client();
    const std::string bytes = Noise(3000000, 9);
    Write_File(temp_.Path() / "big.bin", bytes);
    const std::u16string source = From_Os_Path((temp_.Path() / "big.bin").string());
    ASSERT_TRUE(supervisor->Exposed_SaveHugeFile(Uploads, u"dropped.bin", source));
    ASSERT_TRUE(
        Admin({"files", "put"}, {"ORV Supervisor", Wide_To_Utf8(Uploads), (temp_.Path() / "big.bin").string()}));
    ASSERT_TRUE(supervisor->Exposed_LoadHugeFile(Uploads, u"big.bin"));
    EXPECT_TRUE(Read_File(Os_Path(supervisor->Get_DB_FN(Uploads, u"big.bin"))) == bytes);

    // The same server takes no plain frames for these folders, and says so in its log.
    EXPECT_FALSE(Plain_Request(E2e_Folder));
    EXPECT_TRUE(Log_Has("plain frames for \"E2E Folder\" refused"));
}

TEST_F(Tls_Test, CertificatesTheClientMustNotTrustAreRefusedWithTheirReason)
{
    const fs::path other = temp_.Path() / "other-ca";
    fs::create_directories(other);
    std::string error;
    ASSERT_TRUE(Make_Tls_Authority({"Another CA", {}, -Day, 10 * Day}, (other / "ca.key").string(),
                                   (other / "ca.crt").string(), error));
    const std::string own_key = (Data() / "tls" / "ca.key").string(), own = Ca_File();
    struct Case {
        const char* name;
        std::string ca_key, ca;
        TqTls_Issue issue;
        std::u16string reason;
    } cases[] = {
        {"untrusted CA", (other / "ca.key").string(), (other / "ca.crt").string(),
         {"localhost", {"localhost", "127.0.0.1"}, -Day, 30 * Day}, u"the server's certificate is not trusted"},
        {"another host", own_key, own, {"orv.example", {"orv.example", "10.9.8.7"}, -Day, 30 * Day},
         u"the server's certificate is for another host"},
        {"expired", own_key, own, {"localhost", {"127.0.0.1"}, -10 * Day, 5 * Day},
         u"the server's certificate has expired"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Serve_Certificate(c.ca_key, c.ca, c.issue);
        auto client = std::make_unique<TqDB_Client>();
        Status_Record status;
        status.Attach(*client);
        client->Login_To_Supervisor_Server();
        EXPECT_FALSE(Query(*client));
        EXPECT_TRUE(status.Error_Has(u"DB ERROR: Cannot connect securely to 127.0.0.1: " + c.reason))
            << (status.Errors.empty() ? "no error" : Wide_To_Utf8(status.Errors.front()));
        TqDB_Client user;
        EXPECT_FALSE(user.LogIN(E2e_Profile, u"Ann", std::string()));
    }
}

TEST_F(Tls_Test, AProfilesPinReachesTheServerWithoutItsCaAndRefusesEveryOtherKey)
{
    // The profile the server wrote pins the key of the data folder's CA.
    std::vector<std::string> ca_pins;
    std::string error;
    ASSERT_TRUE(Tls_Chain_Pins(Ca_File(), ca_pins, error)) << error;
    TqConnection_Profile written;
    ASSERT_TRUE(Read_Connection_Profile_File(From_Os_Path((Data() / "profiles" / "e2e.orvprofile").string()), written));
    EXPECT_EQ(written.Tls_Pin, ca_pins.front());

    // No CaFile: the pinned login, its batches and a borrowed login's reach the server.
    Trust_Ca_File(false);
    TqDB_Client pinned;
    Status_Record pinned_status;
    ASSERT_TRUE(Log_In_At_Address(pinned, E2e_Profile, u"Ann", pinned_status))
        << (pinned_status.Errors.empty() ? "no error" : Wide_To_Utf8(pinned_status.Errors.front()));
    EXPECT_TRUE(Query(pinned));
    TqDB_Client borrowed;
    ASSERT_TRUE(borrowed.Assign_Login(&pinned, false));
    EXPECT_TRUE(Query(borrowed));

    // A profile from before pins is verified as before: refused without the CA, served with it.
    Write_Profile(u"unpinned.orvprofile", "");
    TqDB_Client old;
    Status_Record old_status;
    EXPECT_FALSE(Log_In_At_Address(old, u"unpinned.orvprofile", u"Bob", old_status));
    EXPECT_TRUE(old_status.Error_Has(u"DB ERROR: Cannot connect securely to 127.0.0.1: "
                                     u"the server's certificate is not trusted"));
    Trust_Ca_File(true);
    EXPECT_TRUE(Log_In_At_Address(old, u"unpinned.orvprofile", u"Bob", old_status));
    old.LogOUT();

    // A pin of another key is refused, though the CA file would trust the server.
    Write_Profile(u"other.orvprofile", std::string(Profile_Pin_Size, '\x5A'));
    TqDB_Client other;
    Status_Record other_status;
    EXPECT_FALSE(Log_In_At_Address(other, u"other.orvprofile", u"Cid", other_status));
    EXPECT_TRUE(other_status.Error_Has(u"DB ERROR: Cannot connect securely to 127.0.0.1: "
                                       u"the server's key does not match the connection profile's pin"))
        << (other_status.Errors.empty() ? "no error" : Wide_To_Utf8(other_status.Errors.front()));
    EXPECT_FALSE(other.Connected_To_Server());

    // A new server key from the same CA keeps the pinned profile good.
    pinned.LogOUT();
    ASSERT_TRUE(Admin({"tls", "issue"}));
    Restart_Server();
    Trust_Ca_File(false);
    EXPECT_TRUE(Log_In_At_Address(pinned, E2e_Profile, u"Dee", pinned_status));
    EXPECT_TRUE(Query(pinned));
}

TEST_F(Tls_Test, PlainFramesAreServedOnlyToTheFoldersThatAllowThem)
{
    Append_Ini("\n[tls]\nplain = E2E Folder\n");
    Restart_Server();
    EXPECT_TRUE(Plain_Request(E2e_Folder));
    EXPECT_FALSE(Plain_Request(Support_Folder));
    EXPECT_TRUE(Log_Has("plain frames for \"ORV Support\" refused"));
    // A TLS client of the folder is served as before.
    auto ann = Logged_In(E2e_Profile, u"Ann");
    EXPECT_TRUE(Query(*ann));
}

TEST_F(Tls_Test, OnlyLegacyWireSpeaksPlainFramesToAServerWithoutTls)
{
    Serve_Without_Tls();

    auto refused = std::make_unique<TqDB_Client>();
    Status_Record status;
    status.Attach(*refused);
    refused->Login_To_Supervisor_Server();
    EXPECT_FALSE(Query(*refused));
    EXPECT_TRUE(status.Error_Has(u"DB ERROR: Cannot connect securely to 127.0.0.1: the server does not speak TLS"));

    Set_Command_Line(Command_Line() + u" -LegacyWire");
    auto legacy = std::make_unique<TqDB_Client>();
    Status_Record legacy_status;
    legacy_status.Attach(*legacy);
    legacy->Login_To_Supervisor_Server();
    EXPECT_TRUE(Query(*legacy));
    EXPECT_NE(std::find(legacy_status.Notes.begin(), legacy_status.Notes.end(),
                        u"Plain connection to 127.0.0.1 without TLS (LegacyWire)"),
              legacy_status.Notes.end());
}

class Tls_Impostor_Test : public Setup_Test {};

TEST_F(Tls_Impostor_Test, AnImpostorThatTheDnsAnswerNamesGetsNoRowIntoTheCatalog)
{
    if (!Dnsmasq_Server::Installed())
        GTEST_FAIL() << Dnsmasq_Server::Missing;
    // The impostor: a complete orv-server of its own, with a certificate for the supervisor's name
    // from a CA of its own.
    const fs::path impostor_data = temp_.Path() / "impostor";
    ASSERT_EQ(Run_Program({TqServer_Process::Program().string(), "demo", impostor_data.string()}).Status, 0);
    ASSERT_EQ(Run_Program({TqServer_Process::Program().string(), "tls", "issue", impostor_data.string(),
                           "supervisor.orv.test"})
                  .Status,
              0);
    TqServer_Process impostor(impostor_data);
    ASSERT_TRUE(impostor.Running());
    Dnsmasq_Server dns({"--host-record=supervisor.orv.test,127.0.0.1", "--local=/orv.test/"});
    ASSERT_TRUE(dns.Running()) << dns.Output();
    const std::string resolver = (temp_.Path() / "resolv.conf").string();
    std::ofstream(resolver) << "nameserver " << Dnsmasq_Server::Address << "\n";
    const std::string saved_resolver = Resolver_Config_Path();
    Set_Resolver_Config_Path(resolver);
    DNS_Port = dns.Port();
    Set_Command_Line(u"orv-setup Supervisor=supervisor.orv.test:" + Utf8_To_Wide(std::to_string(impostor.Port())) +
                     u" " + Utf8_To_Wide(Ca_Switch()));
    Set_Server_Ports(impostor.Port(), impostor.Port());

    client_->Login_To_Supervisor_Server();
    setup_->Menu_Click(u"server_side");
    EXPECT_TRUE(Listed().empty());
    EXPECT_FALSE(setup_->Load_Catalog());
    EXPECT_FALSE(fs::exists(Install_Folder()));
    // The client did reach the impostor, and ended the handshake there.
    const fs::path impostor_log = impostor_data / "logs" / "orv-server.log";
    EXPECT_NE(Read_File(impostor_log).find("TLS: tlsv1 alert unknown ca"), std::string::npos);
    bool refused = false;
    for (const std::u16string& error : view_.Errors)
        refused |= error.find(u"Cannot connect securely to supervisor.orv.test: "
                              u"the server's certificate is not trusted") != std::u16string::npos;
    EXPECT_TRUE(refused) << (view_.Errors.empty() ? "no error" : Wide_To_Utf8(view_.Errors.front()));
    Set_Resolver_Config_Path(saved_resolver);
    DNS_Port = 53;
}
