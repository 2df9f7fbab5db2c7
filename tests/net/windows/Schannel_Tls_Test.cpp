// The Schannel client of the socket layer against a real OpenSSL server of the Linux host: Wine
// runs the host's `openssl` for the test's authorities and certificates, and its `s_server` as the
// peer. Which certificates the client accepts and how it names the ones it refuses, data both ways,
// a record that arrives in pieces, and the server's end.

#include "net/Sockets.h"
#include "net/Tls_Sockets.h"
#include "support/Temp_Folder.h"
#include "support/Test_Sockets.h"
#include "support/Wait_Until.h"
#include "support/windows/Host_Program.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// One day in seconds, the unit of the validity offsets in Cases.
constexpr int64_t Day = 24 * 3600;
constexpr const char* Openssl = "/usr/bin/openssl";
// The limit both for the certificate script to end and for s_server to report ACCEPT.
constexpr int Program_Wait_Ms = 30000;

// One certificate issued by "trusted" and one connection to a server showing it. From is the start
// of validity in seconds from now and Length its span. Dialled is the host the client checks the
// certificate against. Expected is the start result, and Error is the prefix its error text must
// begin with, where an empty Error matches any text.
struct Certificate_Case {
    const char* Name;
    const char* Alt_Names;  // the subjectAltName extension
    int64_t From, Length;
    const char* Dialled;
    bool Own_Ca;  // the client trusts the CA that issued the certificate
    TqTls_Start Expected;
    const char* Error;
};

// Each row becomes files named by File_Tag(Name). "expired" runs from 3 days ago to 2 days ago;
// "not yet valid" runs from 2 days ahead to 3 days ahead. "untrusted" is issued by "trusted" like
// the rest, and differs only in that the client is handed the stranger CA file. "wildcard depth"
// is refused because the dialled name has two labels before orv.example.
const Certificate_Case Cases[] = {
    {"address", "IP:127.0.0.1", -Day, 30 * Day, "127.0.0.1", true, TqTls_Start::Secure, ""},
    {"name", "DNS:localhost", -Day, 30 * Day, "localhost", true, TqTls_Start::Secure, ""},
    {"wildcard", "DNS:*.orv.example", -Day, 30 * Day, "alpha.orv.example", true, TqTls_Start::Secure, ""},
    {"untrusted", "IP:127.0.0.1", -Day, 30 * Day, "127.0.0.1", false, TqTls_Start::Refused,
     "the server's certificate is not trusted"},
    {"other host", "DNS:orv.example,IP:10.1.2.3", -Day, 30 * Day, "127.0.0.1", true, TqTls_Start::Refused,
     "the server's certificate is for another host"},
    {"other name", "DNS:localhost", -Day, 30 * Day, "orv.example", true, TqTls_Start::Refused,
     "the server's certificate is for another host"},
    {"wildcard depth", "DNS:*.orv.example", -Day, 30 * Day, "a.b.orv.example", true, TqTls_Start::Refused,
     "the server's certificate is for another host"},
    {"expired", "IP:127.0.0.1", -3 * Day, Day, "127.0.0.1", true, TqTls_Start::Refused,
     "the server's certificate has expired"},
    {"not yet valid", "IP:127.0.0.1", 2 * Day, Day, "127.0.0.1", true, TqTls_Start::Refused,
     "the server's certificate is not valid yet"},
};

// A date for `openssl ca`, seconds from now, in UTC.
std::string Openssl_Time(int64_t offset)
{
    // The offset may be negative, which gives a time in the past.
    const std::time_t when = std::time(nullptr) + offset;
    std::tm parts{};
    // This is the Microsoft CRT form of gmtime_s, with the tm argument first.
    gmtime_s(&parts, &when);
    char text[32];
    // This gives the YYYYMMDDHHMMSSZ form that `openssl ca` takes for -startdate and -enddate,
    // which fits easily in 32 bytes.
    std::strftime(text, sizeof text, "%Y%m%d%H%M%SZ", &parts);
    return text;
}

// Spaces become hyphens, so "other host" gives "other-host", a name that stays one word in the
// unquoted shell script. The pinned test uses that tag directly.
std::string File_Tag(const std::string& name)
{
    std::string tag = name;
    for (char& c : tag)
        if (c == ' ')
            c = '-';
    return tag;
}

// The shell line that writes TAG.pin: the SHA-256 of TAG.crt's DER SubjectPublicKeyInfo.
std::string Pin_Command(const std::string& tag)
{
    // The pipeline runs in the directory the script has changed into, and writes the 32 raw digest
    // bytes with no newline.
    return "openssl x509 -in " + tag + ".crt -pubkey -noout | openssl pkey -pubin -outform DER | "
           "openssl dgst -sha256 -binary > " + tag + ".pin\n";
}

// Two authorities ("trusted" and "stranger") and one certificate per case issued by "trusted",
// made by the host's openssl in one run.
class Host_Certificates {
public:
    // The constructor writes ca.cnf through this program's path, builds a single sh script, and
    // runs it on the host with the host's view of the folder as $1. made_ stays false if the
    // folder has no host path, the start fails, the wait runs out, or the script fails.
    Host_Certificates()
    {
        dir_ = Host_Program::Host_Path(folder_.Path());
        // copy_extensions = copy carries each request's subjectAltName into its certificate.
        // unique_subject = no is needed because every case uses CN=server. The policy asks only
        // for a commonName.
        std::ofstream(folder_.Path() / "ca.cnf") << "[ca]\ndefault_ca = test\n[test]\ndatabase = index.txt\n"
                                                    "new_certs_dir = .\nserial = serial\ndefault_md = sha256\n"
                                                    "policy = anything\ncopy_extensions = copy\nunique_subject = no\n"
                                                    "[anything]\ncommonName = supplied\n";
        // With set -e the first failing command ends the script, so Succeeded covers every step.
        // index.txt and serial are the database that `openssl ca` needs. $key holds the shared
        // P-256 key options without a passphrase.
        std::string script = "set -e\ncd \"$1\"\n: > index.txt\necho 01 > serial\n"
                             "key='-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes'\n";
        // These are self-signed authorities valid for 10 days, marked as CAs that may sign
        // certificates.
        for (const char* ca : {"trusted", "stranger"})
            script += std::string("openssl req -x509 $key -keyout ") + ca + ".key -out " + ca + ".crt -subj /CN=" + ca +
                      " -days 10 -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign\n";
        // For each case the script makes a key and a request with the case's subjectAltName, has
        // "trusted" sign it with the case's own dates, then writes the pin.
        for (const Certificate_Case& c : Cases) {
            const std::string tag = File_Tag(c.Name);
            script += "openssl req -new $key -keyout " + tag + ".key -out " + tag + ".csr -subj /CN=server -addext "
                      "subjectAltName=" + c.Alt_Names + "\n";
            script += "openssl ca -batch -notext -config ca.cnf -cert trusted.crt -keyfile trusted.key -in " + tag +
                      ".csr -out " + tag + ".crt -startdate " + Openssl_Time(c.From) + " -enddate " +
                      Openssl_Time(c.From + c.Length) + "\n";
            script += Pin_Command(tag);
        }
        // This pin belongs to a key that no server presents, for the mismatch case.
        script += Pin_Command("stranger");
        // After -c and the script, "certificates" becomes $0 and dir_ becomes $1.
        made_ = !dir_.empty() &&
                program_.Start("/bin/sh", {"-c", script, "certificates", dir_}, folder_.Path() / "openssl.out") &&
                program_.Wait_Ended(Program_Wait_Ms) && program_.Succeeded();
    }

    bool Made() const { return made_; }
    std::string Output() const { return program_.Output(); }
    // This program's path of a CA file, and the host's of a case's certificate and key.
    std::string Ca_File(bool trusted) const { return (folder_.Path() / (trusted ? "trusted.crt" : "stranger.crt")).string(); }
    // The host path is joined with "/" because the host is Linux.
    std::string Host_File(const std::string& name) const { return dir_ + "/" + name; }
    // The SHA-256 of the public key of a certificate made here (a case's tag, or "stranger").
    std::string Pin(const std::string& tag) const
    {
        // If the file is missing the result is an empty string, which the pinned test rejects by
        // its size.
        std::ifstream file(folder_.Path() / (tag + ".pin"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

private:
    // Members are destroyed in reverse order, so program_ ends before folder_, which holds its
    // output file, is removed.
    Temp_Folder folder_;
    std::string dir_;
    Host_Program program_;
    bool made_ = false;
};

// `openssl s_server` of the host on a loopback port, echoing each line it receives reversed.
class Host_Tls_Server {
public:
    // A probe socket is bound with port_ and closed again at once, and s_server is told to accept
    // on that port.
    Host_Tls_Server(const Host_Certificates& certificates, const std::string& tag, int connections)
    {
        const Test_Socket probe = Test_Bind(false, "127.0.0.1", port_, false);
        Test_Close(probe);
        // -rev makes s_server echo each line reversed. -naccept makes it leave after that many
        // connections.
        program_.Start(Openssl,
                       {"s_server", "-accept", "127.0.0.1:" + std::to_string(port_), "-cert",
                        certificates.Host_File(tag + ".crt"), "-key", certificates.Host_File(tag + ".key"), "-rev",
                        "-naccept", std::to_string(connections)},
                       folder_.Path() / "s_server.out");
        // The result of Start is not checked: a failed start simply never shows ACCEPT, and
        // listening_ stays false.
        listening_ = program_.Wait_For_Output("ACCEPT", Program_Wait_Ms);
    }
    bool Listening() const { return listening_; }
    uint16_t Port() const { return port_; }
    std::string Output() const { return program_.Output(); }
    void Stop() { program_.Stop(); }

private:
    Temp_Folder folder_;
    uint16_t port_ = 0;
    Host_Program program_;
    bool listening_ = false;
};

// Stands between the client and the server: what the client sends goes on at once, what the
// server sends goes on while passing, and is otherwise held for the test to hand on in pieces.
class Holding_Relay {
public:
    // The listener exists before the thread starts, so Run can wait on it from the start.
    explicit Holding_Relay(uint16_t server_port) : server_port_(server_port)
    {
        listener_ = Test_Bind(false, "127.0.0.1", port_, true);
        thread_ = std::thread([this] { Run(); });
    }
    // Setting stopping_ ends Run within one 20 ms wait. Joining comes before the sockets are
    // closed, so Run never uses a closed socket.
    ~Holding_Relay()
    {
        stopping_ = true;
        thread_.join();
        for (Test_Socket socket : {listener_, client_, server_})
            Test_Close(socket);
    }
    uint16_t Port() const { return port_; }
    // While false, Run appends the server's bytes to held_ instead of forwarding them.
    void Pass(bool pass)
    {
        std::lock_guard lock(mutex_);
        passing_ = pass;
    }
    // The first whole record the server sent while held, once it is there.
    std::string Held_Record(int timeout_ms)
    {
        std::unique_lock lock(mutex_);
        const auto whole = [&] {
            return held_.size() >= 5 && held_.size() >= 5 + (size_t(uint8_t(held_[3])) << 8 | uint8_t(held_[4]));
        };
        if (!changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), whole))
            return std::string();
        // Run only appends to held_, so the record found whole by the wait is still at the front.
        const size_t length = 5 + (size_t(uint8_t(held_[3])) << 8 | uint8_t(held_[4]));
        std::string record = held_.substr(0, length);
        held_.erase(0, length);
        return record;
    }
    bool To_Client(const std::string& bytes) { return Test_Send(client_, bytes.data(), bytes.size()) == int64_t(bytes.size()); }

private:
    // Run accepts one client, then relays between that client and the server until the test stops
    // it or a side stops sending.
    void Run()
    {
        while (!stopping_ && client_ == No_Test_Socket) {
            // A return of 0 here means the listener, the first socket in the list, is readable. A
            // negative return means nothing was readable within 20 ms.
            if (Test_Wait_Readable({listener_}, 20) == 0) {
                client_ = Test_Accept(listener_);
                // The relay connects to the server only once a client has arrived.
                server_ = Test_Connect("127.0.0.1", server_port_);
            }
        }
        char buffer[65536];
        while (!stopping_) {
            const int ready = Test_Wait_Readable({client_, server_}, 20);
            if (ready < 0)
                continue;
            const int64_t got = Test_Receive(ready == 0 ? client_ : server_, buffer, sizeof buffer);
            // A close or an error on either side ends Run. The sockets stay open until the
            // destructor.
            if (got <= 0)
                return;
            // The lock covers passing_ and held_, which Pass and Held_Record use from the test
            // thread.
            std::lock_guard lock(mutex_);
            if (ready == 0)
                Test_Send(server_, buffer, size_t(got));
            else if (passing_)
                Test_Send(client_, buffer, size_t(got));
            else
                held_.append(buffer, size_t(got));
            // This wakes Held_Record after every chunk, whether or not the record is whole yet.
            // Its predicate checks again.
            changed_.notify_all();
        }
    }

    uint16_t server_port_;
    uint16_t port_ = 0;
    Test_Socket listener_ = No_Test_Socket;
    Test_Socket client_ = No_Test_Socket;
    Test_Socket server_ = No_Test_Socket;
    // stopping_ is atomic because the destructor sets it while Run reads it without the mutex.
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    // passing_ starts as true, so the handshake goes through before a test holds the server's
    // data.
    bool passing_ = true;
    std::string held_;
    std::thread thread_;
};

class Schannel_Tls : public testing::Test {
protected:
    // The certificates are made once for the whole suite, and only when the host's openssl exists
    // and the working directory has a host path. Otherwise Certificates stays null and every SetUp
    // skips.
    static void SetUpTestSuite()
    {
        if (Host_Program::Exists(Openssl) && !Host_Program::Host_Path(std::filesystem::current_path()).empty())
            Certificates = std::make_unique<Host_Certificates>();
    }
    static void TearDownTestSuite() { Certificates.reset(); }
    void SetUp() override
    {
        if (!Certificates)
            GTEST_SKIP() << "the host's openssl (/usr/bin/openssl) is needed, under Wine, for the TLS peer";
        // Every test fails and shows the script's output if the certificates could not be made.
        ASSERT_TRUE(Certificates->Made()) << Certificates->Output();
    }

    // A secured connection to the server, dialled as host.
    static int32_t Connect(const Host_Tls_Server& server, const std::string& host, bool own_ca, TqTls_Start& start,
                           std::string& error)
    {
        // The connection starts as plain TCP and is then secured. The socket is returned even when
        // the start is refused, so the test can check what became of it.
        int32_t socket = Socket_Connect("127.0.0.1", server.Port(), false, "");
        // Ca_File(false) hands over the stranger CA, which is how the "untrusted" case comes
        // about.
        start = Socket_Start_Tls(socket, {host, Certificates->Ca_File(own_ca)}, 10000, error);
        return socket;
    }

    // The same with a pinned key and the CA file given or not.
    static int32_t Connect_Pinned(const Host_Tls_Server& server, const std::string& host, const std::string& pin,
                                  bool with_ca_file, TqTls_Start& start, std::string& error)
    {
        int32_t socket = Socket_Connect("127.0.0.1", server.Port(), false, "");
        // With an empty CA file, the pinned key alone decides trust.
        start = Socket_Start_Tls(socket, {host, with_ca_file ? Certificates->Ca_File(true) : "", pin}, 10000, error);
        return socket;
    }

    // This is shared by every test in the suite, and is set only by SetUpTestSuite.
    static std::unique_ptr<Host_Certificates> Certificates;
};

std::unique_ptr<Host_Certificates> Schannel_Tls::Certificates;

// s_server -rev reverses each line, so sending Reversed(x) followed by a newline brings back x.
std::string Reversed(std::string text)
{
    return std::string(text.rbegin(), text.rend());
}

}  // namespace

// Each case gets its own server, which accepts one connection and shows that case's certificate.
TEST_F(Schannel_Tls, Accepts_Only_A_Trusted_Current_Certificate_For_The_Host_Dialled)
{
    for (const Certificate_Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        Host_Tls_Server server(*Certificates, File_Tag(c.Name), 1);
        ASSERT_TRUE(server.Listening()) << server.Output();
        TqTls_Start start{};
        std::string error;
        int32_t socket = Connect(server, c.Dialled, c.Own_Ca, start, error);
        EXPECT_EQ(start, c.Expected) << error;
        // rfind at position 0 checks only whether error begins with c.Error, so an empty c.Error
        // always passes.
        EXPECT_EQ(error.rfind(c.Error, 0), 0u) << error;
        // A refused start is expected to close the socket and leave its number non-positive.
        EXPECT_EQ(socket > 0, c.Expected == TqTls_Start::Secure);
        EXPECT_EQ(Socket_Is_Secure(socket), c.Expected == TqTls_Start::Secure);
        Socket_Close(socket, false);
    }
}

// Every case dials 127.0.0.1. A pin of the server's own key is accepted even without a CA file, as
// the "untrusted" case shows. A stranger's pin is refused even though the given CA file would
// trust the server. The host name and the dates are still checked, so "other host" and "expired"
// are refused.
TEST_F(Schannel_Tls, A_Pinned_Key_Replaces_The_Store_And_Host_And_Dates_Still_Count)
{
    const struct {
        const char* tag;
        const char* pin_of;
        bool with_ca_file;
        TqTls_Start expected;
        const char* error;
    } cases[] = {
        {"address", "address", false, TqTls_Start::Secure, ""},
        {"untrusted", "untrusted", false, TqTls_Start::Secure, ""},
        {"address", "stranger", true, TqTls_Start::Refused, Tls_Pin_Mismatch},
        {"other host", "other-host", false, TqTls_Start::Refused, "the server's certificate is for another host"},
        {"expired", "expired", false, TqTls_Start::Refused, "the server's certificate has expired"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " pinned to " + c.pin_of);
        Host_Tls_Server server(*Certificates, File_Tag(c.tag), 1);
        ASSERT_TRUE(server.Listening()) << server.Output();
        const std::string pin = Certificates->Pin(c.pin_of);
        // A SHA-256 digest is 32 bytes, so any other size means the pin file was not written.
        ASSERT_EQ(pin.size(), 32u);
        TqTls_Start start{};
        std::string error;
        int32_t socket = Connect_Pinned(server, "127.0.0.1", pin, c.with_ca_file, start, error);
        EXPECT_EQ(start, c.expected) << error;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        Socket_Close(socket, false);
    }
}

TEST_F(Schannel_Tls, Data_Flows_Both_Ways_Until_The_Server_Goes)
{
    Host_Tls_Server server(*Certificates, "address", 1);
    ASSERT_TRUE(server.Listening()) << server.Output();
    TqTls_Start start{};
    std::string error;
    int32_t socket = Connect(server, "127.0.0.1", true, start, error);
    ASSERT_EQ(start, TqTls_Start::Secure) << error;
    const std::string description = Socket_Tls_Description(socket);
    EXPECT_NE(description.find("TLSv1."), std::string::npos) << description;
    EXPECT_NE(description.find("CN=server"), std::string::npos) << description;
    // Nothing was said yet: a session ticket that came is no data.
    EXPECT_FALSE(Socket_Wait_Ms(socket, 200, true));

    // The 11 bytes that come back are the 10 characters and the newline.
    ASSERT_TRUE(Socket_Send_Text(socket, Reversed("ORV!answer") + "\n"));
    std::string text(11, '\0');
    ASSERT_TRUE(Socket_Receive_Exact(socket, text.data(), 11, true, 5));  // peeking leaves it there
    ASSERT_TRUE(Socket_Receive_Exact(socket, text.data(), 11, false, 5));
    EXPECT_EQ(text, "ORV!answer\n");

    // A line of several records' worth comes back whole.
    std::string line(12000, '\0');
    for (size_t i = 0; i < line.size(); ++i)
        line[i] = char('a' + (i * 7 + i / 97) % 26);
    ASSERT_TRUE(Socket_Send_Text(socket, line + "\n"));
    std::string echo(line.size() + 1, '\0');
    size_t got = 0;
    // A receive may deliver only part of the line, so the loop gathers pieces until the whole echo
    // is in or a receive gives nothing.
    while (got < echo.size()) {
        const int32_t part = Socket_Receive(socket, echo.data() + got, int32_t(echo.size() - got), false, 5);
        if (part <= 0)
            break;
        got += size_t(part);
    }
    // EXPECT_TRUE, unlike EXPECT_EQ, does not print both 12001-byte strings when the check fails.
    EXPECT_TRUE(echo == Reversed(line) + "\n");

    // The server going away is the end of the connection, not an error.
    server.Stop();
    // Once s_server has stopped, the end of the connection must show up as readable.
    ASSERT_TRUE(Socket_Wait(socket, 5, false, true));
    char word[4];
    // A receive after the peer's end returns 0, not a negative error.
    EXPECT_EQ(Socket_Receive(socket, word, 4, false, 241), 0);
    Socket_Close(socket, false);
    // After Socket_Close the socket no longer counts as secure.
    EXPECT_FALSE(Socket_Is_Secure(socket));
}

TEST_F(Schannel_Tls, A_Record_In_Pieces_Keeps_The_Connection)
{
    Host_Tls_Server server(*Certificates, "address", 1);
    ASSERT_TRUE(server.Listening()) << server.Output();
    // The relay passes the handshake through, then holds the server's reply, so the test can
    // deliver one record in pieces.
    Holding_Relay relay(server.Port());
    int32_t socket = Socket_Connect("127.0.0.1", relay.Port(), false, "");
    std::string error;
    ASSERT_EQ(Socket_Start_Tls(socket, {"127.0.0.1", Certificates->Ca_File(true)}, 10000, error), TqTls_Start::Secure)
        << error;
    relay.Pass(false);
    ASSERT_TRUE(Socket_Send_Text(socket, Reversed("ORV!answer") + "\n"));
    const std::string record = relay.Held_Record(5000);
    ASSERT_GT(record.size(), 5u);

    // The first five bytes of a record are all the client has: not readable, not closed.
    ASSERT_TRUE(relay.To_Client(record.substr(0, 5)));
    // Waiting for the 5 bytes to reach the socket makes sure the checks below see the header in
    // place.
    ASSERT_TRUE(Wait_Until([&] { return Test_Bytes_Waiting(socket) == 5; }));
    EXPECT_FALSE(Socket_Wait_Ms(socket, 0, true));
    char word[4] = {};
    EXPECT_LE(Socket_Receive(socket, word, 4, false, 241), 0);
    EXPECT_GT(socket, 0) << "a receive that found only part of a record closed the socket";

    // The rest, a byte at a time.
    for (size_t i = 5; i < record.size(); ++i)
        ASSERT_TRUE(relay.To_Client(record.substr(i, 1)));
    ASSERT_TRUE(Socket_Wait(socket, 5, false, true));
    std::string text(11, '\0');
    EXPECT_TRUE(Socket_Receive_Exact(socket, text.data(), 11, false, 5));
    EXPECT_EQ(text, "ORV!answer\n");
    Socket_Close(socket, false);
}

// The server accepts two connections, so the second client can resume the session from the ticket
// the first one received.
TEST_F(Schannel_Tls, Speaks_Tls_1_3_And_Resumes_The_Next_Session)
{
    Host_Tls_Server server(*Certificates, "address", 2);
    ASSERT_TRUE(server.Listening()) << server.Output();
    std::string descriptions[2];
    for (std::string& description : descriptions) {
        TqTls_Start start{};
        std::string error;
        int32_t socket = Connect(server, "127.0.0.1", true, start, error);
        ASSERT_EQ(start, TqTls_Start::Secure) << error;
        // The ticket comes after the handshake, with the first data at the latest.
        ASSERT_TRUE(Socket_Send_Text(socket, "ab\n"));
        char echo[3];
        EXPECT_TRUE(Socket_Receive_Exact(socket, echo, 3, false, 5));
        description = Socket_Tls_Description(socket);
        Socket_Close(socket, false);
    }
    const std::string wine = Host_Program::Wine_Version();
    const bool modern = descriptions[0].find("TLSv1.3") != std::string::npos;
    const bool resumed = descriptions[1].find("(resumed)") != std::string::npos;
    // The result is skipped only under Wine, where the Wine version is non-empty. Elsewhere both
    // TLS 1.3 and resumption are required.
    if (!wine.empty() && !(modern && resumed))
        GTEST_SKIP() << "Wine " << wine << "'s Schannel (over GnuTLS) enables TLS 1.3 only when its registry says so "
                     << "(the protocols of SCH_CREDENTIALS are ignored) and reports no resumed session; it gave \""
                     << descriptions[0] << "\" and then \"" << descriptions[1] << "\"";
    EXPECT_TRUE(modern) << descriptions[0];
    EXPECT_TRUE(resumed) << descriptions[1];
}
