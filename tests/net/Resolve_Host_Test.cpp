// Host resolution through the machine's first DNS server, and the name cache behind it. The
// machine's resolver configuration is replaced by one that names a dnsmasq on loopback.

#include "net/Name_Cache.h"
#include "net/Sockets.h"

#include "support/Dnsmasq_Server.h"
#include "support/Temp_Folder.h"

#include "platform/Busy_Flag.h"

#include <gtest/gtest.h>

#include <fstream>
#include <latch>
#include <memory>
#include <thread>

namespace {

// Starts dnsmasq with four records, and --local makes every other name in orv.test nonexistent. It
// writes a resolver configuration that names dnsmasq first, then points the process-wide config
// path and DNS_Port at it. TearDown puts both back.
class Resolve_Host_Test : public testing::Test {
protected:
    void SetUp() override
    {
        if (!Dnsmasq_Server::Installed())
            GTEST_SKIP() << Dnsmasq_Server::Missing;
        server = std::make_unique<Dnsmasq_Server>(std::vector<std::string>{
            "--host-record=gamma.orv.test,10.7.0.1",
            "--host-record=delta.orv.test,10.7.0.2",
            "--host-record=epsilon.orv.test,10.7.0.3",
            "--host-record=six.orv.test,2001:db8::6",
            "--local=/orv.test/",
        });
        ASSERT_TRUE(server->Running()) << server->Output();
        std::string path = (folder.Path() / "resolv.conf").string();
        std::ofstream(path) << "nameserver " << Dnsmasq_Server::Address << "\nnameserver 192.0.2.1\n";
        Set_Resolver_Config_Path(path);
        // DNS_Port is process-wide; TearDown restores 53, the standard DNS port, so later tests do
        // not keep asking dnsmasq's port.
        DNS_Port = server->Port();
    }

    void TearDown() override
    {
        Set_Resolver_Config_Path(saved_path);
        DNS_Port = 53;
    }

    // Read as the fixture is built, before SetUp replaces the path.
    std::string saved_path = Resolver_Config_Path();
    Temp_Folder folder;
    std::unique_ptr<Dnsmasq_Server> server;
};

TEST(Resolve_Host, ReturnsAddressTextsUnchanged)
{
    const std::string saved_path = Resolver_Config_Path();
    Temp_Folder folder;
    // The file is never created, so no server is known; the literal address, the malformed "999.1"
    // and the empty text still come back as given.
    Set_Resolver_Config_Path((folder.Path() / "none").string());  // nobody to ask
    EXPECT_EQ(Resolve_Host("10.0.0.5"), "10.0.0.5");
    EXPECT_EQ(Resolve_Host("999.1"), "999.1");
    EXPECT_EQ(Resolve_Host(""), "");
    Set_Resolver_Config_Path(saved_path);
}

TEST_F(Resolve_Host_Test, AsksTheFirstServerAndAnswersLaterFromTheCache)
{
    // The cache is shared by the whole process and earlier tests may have filled it, so counts are
    // compared with this starting value.
    size_t cached = Name_Cache().Count();
    EXPECT_EQ(Resolve_Host("gamma.orv.test"), "10.7.0.1");
    EXPECT_EQ(Name_Cache().Count(), cached + 1);
    uint32_t number = 0;
    ASSERT_TRUE(Name_Cache().Find("gamma.orv.test", number));
    EXPECT_EQ(number, 0x0A070001u);

    // With dnsmasq stopped only the cache can answer, so the mixed-case lookup succeeding shows
    // the cache compares names without regard to case.
    server->Stop();
    EXPECT_EQ(Resolve_Host("gamma.orv.test"), "10.7.0.1");
    EXPECT_EQ(Resolve_Host("GAMMA.Orv.Test"), "10.7.0.1");
    EXPECT_EQ(Resolve_Host("delta.orv.test"), "");  // never asked while the server ran
    EXPECT_EQ(Name_Cache().Count(), cached + 1);
}

TEST_F(Resolve_Host_Test, CachesOnlyAnswersWithAnAddress)
{
    size_t cached = Name_Cache().Count();
    // six has only an IPv6 address and unknown does not exist; neither answer holds an IPv4
    // address, so the count stays unchanged.
    EXPECT_EQ(Resolve_Host("six.orv.test"), "");
    EXPECT_EQ(Resolve_Host("unknown.orv.test"), "");
    EXPECT_EQ(Name_Cache().Count(), cached);
    // The server still answers after the two empty results, so those results came from the answers
    // themselves and not from a broken server.
    EXPECT_EQ(Resolve_Host("epsilon.orv.test"), "10.7.0.3");
}

TEST(Name_Cache, DropsAnEntryWhileTheFlagStaysBusy)
{
    TqName_Cache cache;
    // While the test holds the cache's busy flag, Add returns false and stores nothing instead of
    // waiting.
    ASSERT_TRUE(Take_Busy_Flag(cache.Busy_Flag(), 0));
    EXPECT_FALSE(cache.Add("held.example", 1));
    Release_Busy_Flag(cache.Busy_Flag());
    EXPECT_TRUE(cache.Add("held.example", 1));
    EXPECT_FALSE(cache.Add("HELD.example", 2));  // already known
    uint32_t number = 0;
    EXPECT_TRUE(cache.Find("Held.Example", number));
    EXPECT_EQ(number, 1u);
    // A trailing dot is not stripped, so this name differs from the stored one.
    EXPECT_FALSE(cache.Find("held.example.", number));
}

TEST(Name_Cache, StopsGrowingAtItsCapacity)
{
    TqName_Cache cache;
    // Adds exactly Capacity distinct names; each must succeed before the one past the limit is
    // refused.
    for (size_t i = 0; i < TqName_Cache::Capacity; ++i)
        ASSERT_TRUE(cache.Add("host" + std::to_string(i), uint32_t(i)));
    EXPECT_FALSE(cache.Add("one.too.many", 1));
    EXPECT_EQ(cache.Count(), TqName_Cache::Capacity);
}

TEST(Name_Cache, LookupsBesideInsertionsNeverSeeATornEntry)
{
    // An insertion that cannot get the flag in time is dropped by design. What the cache promises is
    // that a lookup finds an entry whole or not at all, and finds every insertion that succeeded.
    TqName_Cache cache;
    // The 4 writers add 50 names each, 200 in all. Each name's value w * Names + n is unique; for
    // example, w = 2 and n = 7 give 107. A reader can therefore tell a wrong value from a right
    // one.
    constexpr int Writers = 4, Readers = 2, Names = 50;
    auto name = [](int w, int n) { return "w" + std::to_string(w) + "n" + std::to_string(n); };
    // The latch holds all six threads until each has arrived, so reads and writes overlap from the
    // start.
    std::latch start(Writers + Readers);
    // writing counts the writers still running; readers keep scanning until it reaches zero.
    std::atomic<int> writing{Writers}, torn{0};
    std::vector<std::vector<char>> added(Writers, std::vector<char>(Names, 0));
    std::vector<std::thread> threads;
    for (int w = 0; w < Writers; ++w)
        threads.emplace_back([&, w] {
            start.arrive_and_wait();
            for (int n = 0; n < Names; ++n)
                added[w][n] = cache.Add(name(w, n), uint32_t(w * Names + n));
            --writing;
        });
    for (int r = 0; r < Readers; ++r)
        threads.emplace_back([&] {
            start.arrive_and_wait();
            while (writing > 0)
                for (int w = 0; w < Writers; ++w)
                    for (int n = 0; n < Names; ++n)
                        if (uint32_t number = 0; cache.Find(name(w, n), number) && number != uint32_t(w * Names + n))
                            ++torn;
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(torn, 0);
    size_t succeeded = 0;
    for (int w = 0; w < Writers; ++w)
        for (int n = 0; n < Names; ++n) {
            uint32_t number = 0;
            // Find must succeed exactly for the names whose Add reported success, and fail for the
            // dropped ones.
            EXPECT_EQ(cache.Find(name(w, n), number), added[w][n] != 0) << name(w, n);
            if (added[w][n]) {
                ++succeeded;
                EXPECT_EQ(number, uint32_t(w * Names + n));
            }
        }
    // The count matching the successes shows a failed Add left no partial entry behind.
    EXPECT_EQ(cache.Count(), succeeded);
    EXPECT_GT(succeeded, 0u);
}

}  // namespace
