// TLS on the socket layer against a real OpenSSL server channel on loopback: which certificates a
// client accepts and how it names the ones it refuses, with and without a pinned key, records that
// arrive in pieces, and data both ways.

#include "net/Loopback_Peer.h"
#include "net/Sockets.h"
#include "net/Tls_Authority.h"
#include "net/Tls_Sockets.h"
#include "support/Temp_Folder.h"
#include "support/Test_Bytes.h"
#include "support/Test_Sockets.h"
#include "support/Wait_Until.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

constexpr int64_t Day = 24 * 3600;

// A CA and the files of certificates it issued, in a temporary folder.
class Test_Authority {
public:
    explicit Test_Authority(const std::string& name) : name_(name)
    {
        std::string error;
        EXPECT_TRUE(Make_Tls_Authority({name, {}, -Day, 10 * Day}, Path("ca.key"), Ca_File(), error)) << error;
    }
    std::string Ca_File() const { return Path("ca.crt"); }
    std::string Path(const std::string& file) const { return (folder_.Path() / (name_ + "-" + file)).string(); }

    // Issues server-N.crt and server-N.key.
    std::pair<std::string, std::string> Issue(const std::string& tag, const std::vector<std::string>& hosts,
                                              int64_t from = -Day, int64_t length = 30 * Day) const
    {
        std::string error;
        const std::string certificate = Path(tag + ".crt"), key = Path(tag + ".key");
        EXPECT_TRUE(Issue_Tls_Certificate(Path("ca.key"), Ca_File(), {"server", hosts, from, length}, key, certificate,
                                          error))
            << error;
        return {certificate, key};
    }

private:
    std::string name_;
    Temp_Folder folder_;
};

// Serves one TLS connection on a loopback peer from a thread: the handshake, then whatever the
// test asks for.
class Tls_Server {
public:
    Tls_Server(const std::pair<std::string, std::string>& files)
    {
        std::string error;
        context_ = New_Tls_Server_Context(files.first, files.second, error);
        EXPECT_TRUE(context_) << error;
    }
    ~Tls_Server()
    {
        if (thread_.joinable())
            thread_.join();
    }
    uint16_t Port() const { return peer_.Port(); }

    // Accepts and runs the handshake on the server's thread; the future says whether it completed.
    std::future<bool> Serve()
    {
        auto done = std::make_shared<std::promise<bool>>();
        auto result = done->get_future();
        thread_ = std::thread([this, done] { done->set_value(Handshake()); });
        return result;
    }
    void Join() { thread_.join(); }

    // After the handshake: data enciphered as one record each.
    std::string Record(const std::string& text)
    {
        channel_->Write(text.data(), text.size());
        std::string out;
        channel_->Take_Output(out);
        return out;
    }
    // The session's farewell.
    std::string Goodbye()
    {
        channel_->Shutdown();
        std::string out;
        channel_->Take_Output(out);
        return out;
    }
    Loopback_Peer& Peer() { return peer_; }
    // Deciphers what arrives until count bytes came.
    std::string Read(size_t count)
    {
        std::string text;
        while (text.size() < count) {
            char buffer[16384];
            size_t got = 0;
            const TqTls_Result state = channel_->Read(buffer, sizeof buffer, got);
            text.append(buffer, got);
            if (state == TqTls_Result::Want_More) {
                const std::string bytes = peer_.Receive_Any();
                if (bytes.empty())
                    break;
                channel_->Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            } else if (state != TqTls_Result::Done) {
                break;
            }
        }
        return text;
    }

private:
    bool Handshake()
    {
        if (!peer_.Accept())
            return false;
        channel_ = context_->New_Channel();
        for (;;) {
            const TqTls_Result state = channel_->Handshake();
            std::string out;
            channel_->Take_Output(out);
            peer_.Send(out);
            if (state != TqTls_Result::Want_More)
                return state == TqTls_Result::Done;
            const std::string bytes = peer_.Receive_Any();
            if (bytes.empty())
                return false;
            channel_->Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        }
    }

    std::shared_ptr<TqTls_Server_Context> context_;
    std::unique_ptr<TqTls_Channel> channel_;
    Loopback_Peer peer_;
    std::thread thread_;
};

// The pin of the first certificate of a file.
std::string Pin_Of(const std::string& certificate_file)
{
    std::vector<std::string> pins;
    std::string error;
    EXPECT_TRUE(Tls_Chain_Pins(certificate_file, pins, error)) << error;
    return pins.empty() ? std::string() : pins.front();
}

// Connects to the server with the options and serves the handshake: how the client's start ended.
TqTls_Start Connect(Tls_Server& server, const TqTls_Client_Options& options, std::string& error,
                    std::string* description = nullptr)
{
    auto handshake = server.Serve();
    int32_t socket = Socket_Connect("127.0.0.1", server.Port(), false, "");
    const TqTls_Start start = Socket_Start_Tls(socket, options, 5000, error);
    EXPECT_EQ(handshake.get(), start == TqTls_Start::Secure);
    server.Join();
    if (start == TqTls_Start::Secure) {
        if (description)
            *description = Socket_Tls_Description(socket);
        // Takes in the session ticket that follows the handshake.
        Socket_Wait_Ms(socket, 0, true);
        Socket_Close(socket, false);
    }
    return start;
}

struct Certificate_Case {
    const char* Name;
    std::vector<std::string> Hosts;
    int64_t From, Length;
    const char* Dialled;
    bool Own_Ca;  // the client trusts the CA that issued the certificate
    TqTls_Start Expected;
    const char* Error;
};

}  // namespace

TEST(Tls_Sockets, Accepts_Only_A_Trusted_Current_Certificate_For_The_Host_Dialled)
{
    const Test_Authority ca("trusted"), stranger("stranger");
    const Certificate_Case cases[] = {
        {"address", {"127.0.0.1"}, -Day, 30 * Day, "127.0.0.1", true, TqTls_Start::Secure, ""},
        {"name", {"localhost"}, -Day, 30 * Day, "localhost", true, TqTls_Start::Secure, ""},
        {"untrusted", {"127.0.0.1"}, -Day, 30 * Day, "127.0.0.1", false, TqTls_Start::Refused,
         "the server's certificate is not trusted"},
        {"other host", {"orv.example", "10.1.2.3"}, -Day, 30 * Day, "127.0.0.1", true, TqTls_Start::Refused,
         "the server's certificate is for another host"},
        {"other name", {"localhost"}, -Day, 30 * Day, "orv.example", true, TqTls_Start::Refused,
         "the server's certificate is for another host"},
        {"expired", {"127.0.0.1"}, -3 * Day, Day, "127.0.0.1", true, TqTls_Start::Refused,
         "the server's certificate has expired"},
        {"not yet valid", {"127.0.0.1"}, 2 * Day, Day, "127.0.0.1", true, TqTls_Start::Refused,
         "the server's certificate is not valid yet"},
    };
    for (const Certificate_Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Tls_Server server(ca.Issue(c.Name, c.Hosts, c.From, c.Length));
        auto handshake = server.Serve();
        int32_t socket = Socket_Connect("127.0.0.1", server.Port(), false, "");
        ASSERT_GT(socket, 0);
        std::string error;
        const TqTls_Start start =
            Socket_Start_Tls(socket, {c.Dialled, c.Own_Ca ? ca.Ca_File() : stranger.Ca_File()}, 5000, error);
        EXPECT_EQ(start, c.Expected) << error;
        EXPECT_EQ(error.rfind(c.Error, 0), 0u) << error;
        EXPECT_EQ(handshake.get(), c.Expected == TqTls_Start::Secure);
        EXPECT_EQ(socket > 0, c.Expected == TqTls_Start::Secure);
        EXPECT_EQ(Socket_Is_Secure(socket), c.Expected == TqTls_Start::Secure);
        Socket_Close(socket, false);
    }
}

TEST(Tls_Sockets, A_Record_In_Pieces_Keeps_The_Connection_And_Data_Flows_Both_Ways)
{
    const Test_Authority ca("pieces");
    Tls_Server server(ca.Issue("server", {"127.0.0.1"}));
    auto handshake = server.Serve();
    int32_t socket = Socket_Connect("127.0.0.1", server.Port(), false, "");
    std::string error;
    ASSERT_EQ(Socket_Start_Tls(socket, {"127.0.0.1", ca.Ca_File()}, 5000, error), TqTls_Start::Secure) << error;
    ASSERT_TRUE(handshake.get());
    server.Join();
    EXPECT_NE(Socket_Tls_Description(socket).find("TLSv1.3"), std::string::npos) << Socket_Tls_Description(socket);

    // The session ticket that followed the handshake is taken in; it is no data.
    EXPECT_FALSE(Socket_Wait_Ms(socket, 0, true));
    // The first five bytes of a record are all the client has: not readable, not closed.
    const std::string record = server.Record("ORV!answer");
    ASSERT_TRUE(server.Peer().Send(record.substr(0, 5)));
    ASSERT_TRUE(Wait_Until([&] { return Test_Bytes_Waiting(socket) == 5; }));
    EXPECT_FALSE(Socket_Wait_Ms(socket, 0, true));
    EXPECT_GT(socket, 0);
    char word[4] = {};
    EXPECT_LE(Socket_Receive(socket, word, 4, false, 241), 0);
    EXPECT_GT(socket, 0) << "a receive that found only part of a record closed the socket";

    // The rest, a byte at a time; peeking leaves the data for the receive after it.
    for (size_t i = 5; i < record.size(); ++i)
        ASSERT_TRUE(server.Peer().Send(record.substr(i, 1)));
    ASSERT_TRUE(Socket_Wait(socket, 5, false, true));
    EXPECT_TRUE(Socket_Receive_Exact(socket, word, 4, true, 5));
    std::string text(10, '\0');
    EXPECT_TRUE(Socket_Receive_Exact(socket, text.data(), 10, false, 5));
    EXPECT_EQ(text, "ORV!answer");

    // A megabyte the other way arrives whole and unchanged.
    std::string bulk(size_t(1) << 20, '\0');
    for (size_t i = 0; i < bulk.size(); ++i)
        bulk[i] = char(i * 7 + i / 4096);
    auto read = std::async(std::launch::async, [&] { return server.Read(bulk.size()); });
    EXPECT_TRUE(Socket_Send(socket, bulk.data(), int32_t(bulk.size())));
    EXPECT_TRUE(read.get() == bulk);

    // The server's goodbye is the end of the connection.
    ASSERT_TRUE(server.Peer().Send(server.Goodbye()));
    server.Peer().Close();
    EXPECT_TRUE(Socket_Wait(socket, 5, false, true));
    EXPECT_EQ(Socket_Receive(socket, word, 4, false, 241), 0);
    Socket_Close(socket, false);
    EXPECT_FALSE(Socket_Is_Secure(socket));

    // The next connection to the host resumes the session from the ticket taken in above.
    auto again = server.Serve();
    int32_t second = Socket_Connect("127.0.0.1", server.Port(), false, "");
    ASSERT_EQ(Socket_Start_Tls(second, {"127.0.0.1", ca.Ca_File()}, 5000, error), TqTls_Start::Secure) << error;
    EXPECT_TRUE(again.get());
    EXPECT_NE(Socket_Tls_Description(second).find("(resumed)"), std::string::npos) << Socket_Tls_Description(second);
    Socket_Close(second, false);
}
TEST(Tls_Sockets, A_Pinned_Key_Is_The_Only_Anchor_And_Dates_And_Host_Still_Count)
{
    const Test_Authority ca("pinned"), stranger("stranger");
    const std::string ca_pin = Pin_Of(ca.Ca_File()), stranger_pin = Pin_Of(stranger.Ca_File());
    const auto own = ca.Issue("own", {"127.0.0.1"});
    // The stranger's chain with the pinned CA's certificate shown beside it, which signed nothing.
    const auto shown = stranger.Issue("shown", {"127.0.0.1"});
    Write_File(shown.first, Read_File(shown.first) + Read_File(ca.Ca_File()));
    const struct {
        const char* name;
        std::pair<std::string, std::string> files;
        std::string pin, ca_file;
        TqTls_Start expected;
        const char* error;
    } cases[] = {
        {"the CA's key, CA not trusted", own, ca_pin, "", TqTls_Start::Secure, ""},
        {"the server's own key", own, Pin_Of(own.first), stranger.Ca_File(), TqTls_Start::Secure, ""},
        {"another key, though the CA file trusts the server", own, stranger_pin, ca.Ca_File(), TqTls_Start::Refused,
         Tls_Pin_Mismatch},
        {"the pinned certificate shown beside another chain", shown, ca_pin, ca.Ca_File(), TqTls_Start::Refused,
         Tls_Pin_Mismatch},
        {"another host", ca.Issue("other", {"orv.example"}), ca_pin, "", TqTls_Start::Refused,
         "the server's certificate is for another host"},
        {"expired", ca.Issue("expired", {"127.0.0.1"}, -3 * Day, Day), ca_pin, "", TqTls_Start::Refused,
         "the server's certificate has expired"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tls_Server server(c.files);
        std::string error;
        EXPECT_EQ(Connect(server, {"127.0.0.1", c.ca_file, c.pin}, error), c.expected) << error;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }

    // A session verified through the CA file is not resumed by a connection with another pin, and
    // a pinned connection resumes its own.
    Tls_Server server(own);
    std::string error, description;
    ASSERT_EQ(Connect(server, {"127.0.0.1", ca.Ca_File(), ""}, error), TqTls_Start::Secure) << error;
    EXPECT_EQ(Connect(server, {"127.0.0.1", ca.Ca_File(), stranger_pin}, error), TqTls_Start::Refused);
    EXPECT_EQ(error, Tls_Pin_Mismatch);
    ASSERT_EQ(Connect(server, {"127.0.0.1", "", ca_pin}, error), TqTls_Start::Secure) << error;
    ASSERT_EQ(Connect(server, {"127.0.0.1", "", ca_pin}, error, &description), TqTls_Start::Secure) << error;
    EXPECT_NE(description.find("(resumed)"), std::string::npos) << description;
}
