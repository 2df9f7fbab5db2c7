// The messaging channel through the real server: the support desk's login with a profile fetched
// from the supervisor, messages between users of different folders, the online users list, the
// reconnection after the server restarts, and the goodbye message of a server that shuts down.

#include "e2e/Control_Records.h"
#include "e2e/E2e_Fixture.h"

#include "client/Built_In_Identity.h"
#include "platform/Paths.h"
#include "platform/TqClock.h"
#include "platform/Unicode.h"

#include "support/Wait_Until.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace {

// The messages a client received, as "type:content".
struct Inbox {
    std::vector<std::string> messages;
    int disconnected = 0;
    int reconnected = 0;

    void Attach(TqDB_Client& client)
    {
        client.New_Message = [this](uint8_t type, TqMemoryStream& source) {
            messages.push_back(std::to_string(type) + ":" +
                               std::string(reinterpret_cast<const char*>(source.Memory()), size_t(source.Size())));
        };
        client.Server_DisConnected = [this](TComponent*) { ++disconnected; };
        client.Server_ReConnected = [this](TComponent*) { ++reconnected; };
    }
};

// Stands in for a server that is away: takes each connection on the port and closes it unanswered,
// counting them, so that a test sees the client's attempts happen.
class Closing_Stand_In {
public:
    explicit Closing_Stand_In(uint16_t port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int on = 1;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        listening_ = bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(listener_, 16) == 0;
        thread_ = std::thread([this] {
            while (!stop_) {
                pollfd entry{listener_, POLLIN, 0};
                if (poll(&entry, 1, 10) > 0)
                    if (const int fd = accept(listener_, nullptr, nullptr); fd >= 0) {
                        close(fd);
                        ++accepted_;
                    }
            }
        });
    }
    ~Closing_Stand_In()
    {
        stop_ = true;
        thread_.join();
        close(listener_);
    }

    bool Listening() const { return listening_; }
    int Accepted() const { return accepted_; }

private:
    int listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool listening_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    std::thread thread_;
};

class Messaging_Test : public E2e_Test {
protected:
    // The online users of the client's folder, one per line.
    static std::u16string Online_Users(TqDB_Client& client, const std::u16string& wanted = u"")
    {
        client.Reset();
        client.Get_Online_Users_List(wanted);
        EXPECT_TRUE(client.Execute());
        return client.Last_Online_Users_List.Text();
    }
};

TEST_F(Messaging_Test, TheSupportDeskLogsInWithTheProfileTheSupervisorGives)
{
    // Connect_Support_Client: the default client fetches the profile, the support client logs in.
    auto supervisor = Supervisor_Client();
    const std::filesystem::path kvm = temp_.Path() / "ORV_KVM.orvprofile";
    supervisor->Reset();
    supervisor->LoadFile(u"Connection Profiles", Support_Profile, From_Os_Path(kvm.string()));
    ASSERT_TRUE(supervisor->Execute());
    ASSERT_GE(std::filesystem::file_size(kvm), 3u);

    TqDB_Client support;
    ASSERT_TRUE(support.LogIN(From_Os_Path(kvm.string()), u"kvmRemote_0101_10:00:00", std::string()));
    EXPECT_EQ(support.Profile_DB_Folder, Support_Folder);
    auto agent = Logged_In(Agents_Profile, u"kvmControl_Alpha");
    EXPECT_EQ(Online_Users(support), u"kvmControl_Alpha");
}

TEST_F(Messaging_Test, UsersOfDifferentFoldersExchangeMessages)
{
    // A customer of the support folder and an agent of the agents' folder, one relay group.
    Inbox customer_inbox, agent_inbox;
    auto customer = Logged_In(Support_Profile, u"e2e-customer");
    auto agent = Logged_In(Agents_Profile, u"kvmControl_Alpha");
    customer_inbox.Attach(*customer);
    agent_inbox.Attach(*agent);

    // The customer's hello: from then on the agent may send it stream commands (type 111) too.
    const std::string record = Hello_Record("e2e-customer");
    customer->SendMessageAnsiText(u"kvmControl_Alpha", 110, record);
    ASSERT_TRUE(Run_Loop_Until([&] { return !agent_inbox.messages.empty(); }));
    EXPECT_EQ(agent_inbox.messages[0], "110:" + record);

    // Binary content of every byte value, and the largest content there is, arrive whole.
    std::string every_byte;
    for (int i = 0; i < 256; ++i)
        every_byte += char(i);
    const std::string largest = Noise(16384, 5);
    agent->SendMessage(u"e2e-customer", 111, every_byte.data(), int32_t(every_byte.size()));
    agent->SendMessage(u"e2e-customer", 112, largest.data(), int32_t(largest.size()));
    ASSERT_TRUE(Run_Loop_Until([&] { return customer_inbox.messages.size() == 2; }));
    EXPECT_EQ(customer_inbox.messages[0], "111:" + every_byte);
    EXPECT_EQ(customer_inbox.messages[1], "112:" + largest);
    EXPECT_TRUE(agent_inbox.messages.size() == 1);
}

TEST_F(Messaging_Test, TheOnlineUsersListHoldsTheFoldersLoggedInUsers)
{
    // The support folder's users see the agents they may call, never each other.
    auto customer = Logged_In(Support_Profile, u"kvmRemote_0101_10:00:00");
    auto other_customer = Logged_In(Support_Profile, u"kvmRemote_0101_10:00:07");
    auto beta = Logged_In(Agents_Profile, u"kvmControl_Beta");
    auto alpha = Logged_In(Agents_Profile, u"KVMCONTROL_Alpha");
    auto elsewhere = Logged_In(E2e_Profile, u"e2e-elsewhere");
    EXPECT_EQ(Online_Users(*customer), u"kvmControl_Beta\r\nKVMCONTROL_Alpha");
    EXPECT_EQ(Online_Users(*customer, u"kvmControl_*"), u"kvmControl_Beta\r\nKVMCONTROL_Alpha");
    EXPECT_EQ(Online_Users(*elsewhere), u"e2e-elsewhere");

    beta->LogOUT();
    // The server notices the logout as soon as it reads it.
    std::u16string after;
    EXPECT_TRUE(Wait_Until([&] { return (after = Online_Users(*customer)).find(u"Beta") == std::u16string::npos; }));
    EXPECT_EQ(after, u"KVMCONTROL_Alpha");
}

TEST_F(Messaging_Test, ALoggedInClientReconnectsWhenTheServerComesBack)
{
    // Ten times faster than real time: silence and retry pauses take a tenth of their seconds.
    TqClock clock(10);
    Inbox inbox;
    auto client = std::make_unique<TqDB_Client>();
    client->rt_Clock = &clock;
    inbox.Attach(*client);
    ASSERT_TRUE(client->LogIN(E2e_Profile, u"e2e-returning", std::string()));

    Kill_Server();
    ASSERT_TRUE(Run_Loop_Until([&] { return inbox.disconnected == 1; }));
    EXPECT_FALSE(client->Connected_To_Server());
    {
        // Attempts fail while the server is away, without further events: each asks the supervisor
        // and then tries the server, on the one port.
        Closing_Stand_In away(Port());
        ASSERT_TRUE(away.Listening());
        ASSERT_TRUE(Run_Loop_Until([&] { return away.Accepted() >= 4; }));
        EXPECT_EQ(inbox.disconnected, 1);
        EXPECT_EQ(inbox.reconnected, 0);
    }
    Restart_Server();
    ASSERT_TRUE(Run_Loop_Until([&] { return inbox.reconnected == 1; }));
    EXPECT_TRUE(client->Connected_To_Server());
    EXPECT_EQ(Online_Users(*client), u"e2e-returning");
    auto sender = Logged_In(E2e_Profile, u"e2e-sender");
    sender->SendMessageAnsiText(u"e2e-returning", 42, "welcome back");
    ASSERT_TRUE(Run_Loop_Until([&] { return !inbox.messages.empty(); }));
    EXPECT_EQ(inbox.messages[0], "42:welcome back");
    EXPECT_EQ(inbox.disconnected, 1);
}

TEST_F(Messaging_Test, AServerThatShutsDownSaysGoodbyeToEveryUser)
{
    Inbox customer_inbox, agent_inbox;
    auto customer = Logged_In(E2e_Profile, u"e2e-customer");
    auto agent = Logged_In(Agents_Profile, u"kvmControl_Alpha");
    customer_inbox.Attach(*customer);
    agent_inbox.Attach(*agent);

    EXPECT_EQ(Stop_Server(), 0);
    ASSERT_TRUE(Run_Loop_Until([&] { return customer_inbox.disconnected == 1 && agent_inbox.disconnected == 1; }));
    EXPECT_EQ(customer_inbox.messages, std::vector<std::string>{"1:Server_Shutdown"});
    EXPECT_EQ(agent_inbox.messages, std::vector<std::string>{"1:Server_Shutdown"});
}

}  // namespace
