/*
 * Tests the socket layer against a Loopback_Peer on 127.0.0.1. It covers connecting and its
 * process-wide options, closing, blocking and buffer options, waits with their special time-outs
 * and message pump, receiving, sending, address texts and reading DNS servers. Settings_Guard
 * restores the globals a test changes. Connection pairs a client socket with the peer's accepted
 * end. Its members start in declaration order: the peer listens, the client connects, then the
 * peer accepts.
 */
#include "net/Sockets.h"

#include "net/Loopback_Peer.h"
#include "net/Socket_System.h"
#include "support/Refusing_Port.h"
#include "support/Temp_Folder.h"
#include "support/Test_Sockets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Restores the process-wide settings a test changes.
class Settings_Guard {
public:
    // Clearing the pump keeps one test's callback from running during later tests.
    ~Settings_Guard()
    {
        Socket_NoDelay = no_delay_;
        Socket_TimeOuts = time_outs_;
        Set_Socket_Message_Pump(nullptr);
    }

private:
    bool no_delay_ = Socket_NoDelay;
    bool time_outs_ = Socket_TimeOuts;
};

// A connected pair: our socket and the accepted far end.
struct Connection {
    Loopback_Peer peer;
    // The peer is declared first, so it already listens when this connect runs.
    int32_t socket = Socket_Connect("127.0.0.1", peer.Port(), false, "");
    // Runs after the connect, so the pending connection is already waiting to be accepted.
    bool accepted = peer.Accept();

    ~Connection() { Socket_Close(socket, false); }
};

TEST(Socket_Connect, RefusesWhatItCannotConnectTo)
{
    // The cases cover an empty host, port 0, a negative port, one above 65535, an octet of 256 and
    // text that is no address; each must give -1.
    struct Case {
        const char* host;
        int32_t port;
    } cases[] = {
        {"", 5902}, {"127.0.0.1", 0}, {"127.0.0.1", -1}, {"127.0.0.1", 70000}, {"127.0.0.256", 80}, {"not an address", 80},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Socket_Connect(c.host, c.port, false, ""), -1) << c.host << ":" << c.port;
    // Beyond malformed input, a well-formed connect that fails must also give -1.
    Refusing_Port refusing;
    EXPECT_EQ(Socket_Connect("127.0.0.1", refusing.Port(), false, ""), -1);
}

TEST(Socket_Connect, AppliesTheProcessWideSettingsAndReturnsABlockingSocket)
{
    Settings_Guard guard;
    struct Case {
        bool no_delay;
        bool time_outs;
    } cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        Socket_NoDelay = c.no_delay;
        Socket_TimeOuts = c.time_outs;
        Connection connection;
        ASSERT_GT(connection.socket, 2);
        const Test_Socket_Options options = Test_Read_Options(connection.socket);
        EXPECT_FALSE(options.Non_Blocking);
        EXPECT_EQ(options.No_Delay, c.no_delay);
        // Keep-alive is on exactly when no-delay is off, and the receive time-out is 10000 ms only
        // while Socket_TimeOuts is set.
        EXPECT_EQ(options.Keep_Alive, !c.no_delay);
        EXPECT_EQ(options.Receive_Time_Out_Ms, c.time_outs ? 10000 : 0);
        // A connection asked to send at once does so whatever the setting, keeping its keep-alive.
        ASSERT_TRUE(Socket_Send_At_Once(connection.socket));
        EXPECT_TRUE(Test_Read_Options(connection.socket).No_Delay);
        EXPECT_EQ(Test_Read_Options(connection.socket).Keep_Alive, !c.no_delay);
    }
}

TEST(Socket_Connect, BindsToTheLocalAddressAsked)
{
    Loopback_Peer peer;
    int32_t socket = Socket_Connect("127.0.0.1", peer.Port(), false, "127.0.0.2");
    ASSERT_GT(socket, 0);
    EXPECT_EQ(Test_Local_Address(socket), "127.0.0.2");
    Socket_Close(socket, true);
    // Socket_Close sets the caller's handle to -1, as every later check on a closed handle relies
    // on.
    EXPECT_EQ(socket, -1);
    EXPECT_EQ(Socket_Connect("127.0.0.1", peer.Port(), false, "192.0.2.77"), -1);
}

TEST(Socket_Close, IgnoresAbsentSocketsAndMarksClosedOnes)
{
    // A handle of 0 counts as no socket and is left unchanged.
    int32_t none = 0;
    Socket_Close(none, true);
    EXPECT_EQ(none, 0);
    Connection connection;
    Socket_Close(connection.socket, false);
    EXPECT_EQ(connection.socket, -1);
    // The orderly close reaches the peer as an end of stream, so its Receive returns nothing.
    EXPECT_EQ(connection.peer.Receive(1), "");  // the far end sees the end of the stream
}

TEST(Socket_Options, BlockingAndBuffersRefuseAbsentSockets)
{
    // -1 is the handle of a closed or never-made socket, and each call refuses it.
    int32_t none = -1;
    EXPECT_FALSE(Socket_Set_Blocking(none, true));
    EXPECT_FALSE(Socket_Set_Buffers(none));
    EXPECT_FALSE(Socket_Send_At_Once(none));
    Connection connection;
    ASSERT_TRUE(Socket_Set_Buffers(connection.socket));
    // Socket_Set_Buffers must leave a receive buffer of at least 64 KiB.
    EXPECT_GE(Test_Read_Options(connection.socket).Receive_Buffer, 65536);
    ASSERT_TRUE(Socket_Set_Blocking(connection.socket, false));
    EXPECT_TRUE(Test_Read_Options(connection.socket).Non_Blocking);
}

TEST(Socket_Wait, HonoursItsSpecialTimeOuts)
{
    int32_t none = 0;
    EXPECT_FALSE(Socket_Wait(none, 241, false, true));
    // 1 << 20 is far beyond any handle the test opens, so a true result here shows no check was
    // made on it.
    int32_t never_opened = 1 << 20;
    EXPECT_TRUE(Socket_Wait(never_opened, 241, false, true));  // 241 and above do not look
    EXPECT_TRUE(Socket_Wait(never_opened, 255, true, false));

    Connection connection;
    // Nothing has been sent yet, so a wait of 0 fails; the same call with its last argument false
    // succeeds at once.
    EXPECT_FALSE(Socket_Wait(connection.socket, 0, false, true));  // nothing to read yet
    EXPECT_TRUE(Socket_Wait(connection.socket, 0, false, false));
    ASSERT_TRUE(connection.peer.Send("x"));
    EXPECT_TRUE(Socket_Wait(connection.socket, 2, false, true));
    EXPECT_TRUE(Socket_Wait_Ms(connection.socket, 0, true));
}

// The pump is a lambda without captures, so it reaches the peer and its run counter through these
// globals.
Loopback_Peer* Pump_Peer = nullptr;
int Pump_Runs = 0;

TEST(Socket_Wait, RunsTheMessagePumpBetweenChecks)
{
    Settings_Guard guard;
    Connection connection;
    Pump_Peer = &connection.peer;
    Pump_Runs = 0;
    // The pump plays the user interface: while it runs, the peer's data arrives.
    Set_Socket_Message_Pump([] {
        ++Pump_Runs;
        Pump_Peer->Send("ready");
    });
    // No data exists until the pump sends it, so true with exactly one run shows the wait called
    // the pump between checks and then saw the data.
    EXPECT_TRUE(Socket_Wait(connection.socket, 5, true, true));
    EXPECT_EQ(Pump_Runs, 1);
}

TEST(Socket_Receive, PeeksReceivesAndTimesOut)
{
    Connection connection;
    char buffer[16] = {};
    // No data and a time-out of 0 give 0 without closing the socket.
    EXPECT_EQ(Socket_Receive(connection.socket, buffer, 4, false, 0), 0);
    EXPECT_GT(connection.socket, 0);
    ASSERT_TRUE(connection.peer.Send("abcdef"));
    // With peek set, the first exact read leaves the four bytes queued, so the second read gets
    // the same "abcd".
    EXPECT_TRUE(Socket_Receive_Exact(connection.socket, buffer, 4, true, 2));
    EXPECT_TRUE(Socket_Receive_Exact(connection.socket, buffer, 4, false, 2));
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    // Only "ef" remains of the six bytes, so asking for 8 returns 2.
    EXPECT_EQ(Socket_Receive(connection.socket, buffer, 8, false, 2), 2);  // a short read keeps the socket
    EXPECT_GT(connection.socket, 0);
    // A length of 0 reads nothing and returns 0.
    EXPECT_EQ(Socket_Receive(connection.socket, buffer, 0, false, 0), 0);
}

TEST(Socket_Receive, AnOrderlyEndKeepsTheHandleAResetClosesIt)
{
    char buffer[8];
    Connection ended;
    ended.peer.Close();
    // An orderly end gives 0 and keeps the handle; a reset gives a negative result and sets the
    // handle to -1.
    EXPECT_EQ(Socket_Receive(ended.socket, buffer, 8, false, 2), 0);
    EXPECT_GT(ended.socket, 0);

    // A non-empty reason means this platform cannot show the reset, so the second half is skipped.
    if (const std::string why = Test_Reset_Unseen_Reason(); !why.empty())
        GTEST_SKIP() << why;
    Connection reset;
    reset.peer.Close(true);
    EXPECT_LT(Socket_Receive(reset.socket, buffer, 8, false, 2), 0);
    EXPECT_EQ(reset.socket, -1);
}

TEST(Socket_Receive_Text, ReadsAtMost8KiB)
{
    // A max_len of 0, or anything above 8192, is capped at 8192 of the 10000 bytes sent; 5 gives
    // 5.
    struct Case {
        uint16_t max_len;
        size_t expected;
    } cases[] = {{0, 8192}, {9000, 8192}, {8192, 8192}, {5, 5}};
    for (const Case& c : cases) {
        Connection connection;
        ASSERT_TRUE(connection.peer.Send(std::string(10000, 'q')));
        std::string text = "old";
        Socket_Receive_Text(connection.socket, c.max_len, 2, text);
        EXPECT_EQ(text.size(), c.expected) << "MaxLen " << c.max_len;
    }
    Connection quiet;
    std::string text = "old";
    // Nothing arrives within a time-out of 0, and the text is emptied rather than left as "old".
    Socket_Receive_Text(quiet.socket, 10, 0, text);
    EXPECT_EQ(text, "");
}

TEST(Socket_Send_Text, ReportsAPeerThatWentAwayWithoutEndingTheProcess)
{
    Connection connection;
    ASSERT_TRUE(Socket_Send_Text(connection.socket, "hello"));
    EXPECT_EQ(connection.peer.Receive(5), "hello");
    connection.peer.Close(true);
    // The first sends may still be accepted locally; a later one must fail and close the socket.
    bool sent = true;
    // Up to 50 sends of 4096 bytes (200 KiB) outlast the local buffering; the loop stops at the
    // first failed send.
    for (int i = 0; i < 50 && sent; ++i)
        sent = Socket_Send_Text(connection.socket, std::string(4096, 'z'));
    EXPECT_FALSE(sent);
    EXPECT_EQ(connection.socket, -1);
    // The handle is now -1, so further sends are refused at once.
    EXPECT_FALSE(Socket_Send_Text(connection.socket, "x"));
}

TEST(Address_Texts, ConvertBetweenNumbersAndDottedText)
{
    EXPECT_EQ(IP_To_Text(Test_Address("10.1.2.3")), "10.1.2.3");
    EXPECT_EQ(IP_Number_To_Text(0x0A000005, true), "10.0.0.5");
    EXPECT_EQ(IP_Number_To_Text(0x0A000005, false), "5.0.0.10");

    struct Case {
        const char* text;
        uint32_t number;
    } cases[] = {
        {"10.0.0.5", 0x0A000005},  {"255.255.255.255", 0xFFFFFFFF}, {"0.0.0.0", 0},
        {"1.2.34", 0},             {"1.2.3", 0},                    {"256.1.1.1", 0},
        {"1.2.3.4.5", 0},          {"1.2.3.", 0},                   {"1..2.3.4", 0},
        {"100.100.100.1000", 0},   {"1.2.3.4 ", 0},                 {"-1.2.3.4", 0},
        {"a.b.c.d.e", 0},          {"192.168.001.010", 0xC0A8010A},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text_To_IP_Number(c.text), c.number) << c.text;
}

TEST(Host_To_IP_List, GivesAddressTextsBackAndNothingForNoName)
{
    // A literal address comes back as its text, and no name gives an empty result.
    EXPECT_EQ(Host_To_IP_List("127.0.0.9", false), "127.0.0.9");
    EXPECT_EQ(Host_To_IP_List("", true), "");
}

TEST(Get_DNS_Servers, ReadsTheResolverConfiguration)
{
    Temp_Folder folder;
    std::string path = (folder.Path() / "resolv.conf").string();
    // Only IPv4 nameserver lines count. The IPv6 one is skipped, extra spaces and a trailing
    // comment are cut, and the line starting with ';' is ignored. true gives the first server,
    // false all of them joined by CRLF.
    std::ofstream(path) << "# generated\n"
                           "search example.org\n"
                           "nameserver 2001:db8::1\n"
                           "nameserver   192.0.2.1  # first usable\n"
                           ";nameserver 192.0.2.99\n"
                           "nameserver 198.51.100.7\n"
                           "options ndots:1\n";
    std::string saved = Resolver_Config_Path();
    Set_Resolver_Config_Path(path);
    EXPECT_EQ(Get_DNS_Servers(true), "192.0.2.1");
    EXPECT_EQ(Get_DNS_Servers(false), "192.0.2.1\r\n198.51.100.7");
    Set_Resolver_Config_Path((folder.Path() / "missing.conf").string());
    // A missing file gives no servers.
    EXPECT_EQ(Get_DNS_Servers(false), "");
    Set_Resolver_Config_Path(saved);
}

TEST(Get_DNS_Servers, AsksTheMachineWithoutAConfigurationFile)
{
    // Linux reads /etc/resolv.conf; under Wine the IP Helper reports the servers of the same file,
    // which a Windows program sees on drive Z:.
    std::string host_file;
    // The first of the two files that exists is the one the machine's servers are compared with.
    for (const char* file : {"/etc/resolv.conf", "Z:/etc/resolv.conf"})
        if (host_file.empty() && std::filesystem::exists(file))
            host_file = file;
    if (host_file.empty())
        GTEST_SKIP() << "no resolv.conf to compare the machine's DNS servers with (neither Linux nor Wine)";
    std::string expected;
    for (const std::string& server : Read_Resolver_Config(host_file))
        expected += (expected.empty() ? "" : "\r\n") + server;
    const std::string saved = Resolver_Config_Path();
    // An empty path makes Get_DNS_Servers ask the machine; the expected list comes from parsing
    // the host file directly.
    Set_Resolver_Config_Path("");
    EXPECT_EQ(Get_DNS_Servers(false), expected);
    // The first server is the text before the first CR; with only one server find gives npos and
    // substr keeps the whole text.
    EXPECT_EQ(Get_DNS_Servers(true), expected.substr(0, expected.find('\r')));
    Set_Resolver_Config_Path(saved);
}

}  // namespace
