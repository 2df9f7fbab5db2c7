// Host resolution through the machine's first DNS server, and the name cache behind it. The
// machine's resolver configuration is replaced by one that names a dnsmasq on loopback.

#include "net/Name_Cache.h"
#include "net/Sockets.h"

#include "support/Dnsmasq_Server.h"
#include "support/Temp_Folder.h"

#include "platform/Busy_Flag.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <thread>

namespace {

class Resolve_Host_Test : public testing::Test {
protected:
    void SetUp() override
    {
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
        DNS_Port = server->Port();
    }

    void TearDown() override
    {
        Set_Resolver_Config_Path(saved_path);
        DNS_Port = 53;
    }

    std::string saved_path = Resolver_Config_Path();
    Temp_Folder folder;
    std::unique_ptr<Dnsmasq_Server> server;
};

TEST_F(Resolve_Host_Test, ReturnsAddressTextsUnchanged)
{
    Set_Resolver_Config_Path((folder.Path() / "none").string());  // nobody to ask
    EXPECT_EQ(Resolve_Host("10.0.0.5"), "10.0.0.5");
    EXPECT_EQ(Resolve_Host("999.1"), "999.1");
    EXPECT_EQ(Resolve_Host(""), "");
}

TEST_F(Resolve_Host_Test, AsksTheFirstServerAndAnswersLaterFromTheCache)
{
    size_t cached = Name_Cache().Count();
    EXPECT_EQ(Resolve_Host("gamma.orv.test"), "10.7.0.1");
    EXPECT_EQ(Name_Cache().Count(), cached + 1);
    uint32_t number = 0;
    ASSERT_TRUE(Name_Cache().Find("gamma.orv.test", number));
    EXPECT_EQ(number, 0x0A070001u);

    server->Stop();
    EXPECT_EQ(Resolve_Host("gamma.orv.test"), "10.7.0.1");
    EXPECT_EQ(Resolve_Host("GAMMA.Orv.Test"), "10.7.0.1");
    EXPECT_EQ(Resolve_Host("delta.orv.test"), "");  // never asked while the server ran
    EXPECT_EQ(Name_Cache().Count(), cached + 1);
}

TEST_F(Resolve_Host_Test, CachesOnlyAnswersWithAnAddress)
{
    size_t cached = Name_Cache().Count();
    EXPECT_EQ(Resolve_Host("six.orv.test"), "");
    EXPECT_EQ(Resolve_Host("unknown.orv.test"), "");
    EXPECT_EQ(Name_Cache().Count(), cached);
    EXPECT_EQ(Resolve_Host("epsilon.orv.test"), "10.7.0.3");
}

TEST(Name_Cache, DropsAnEntryWhileTheFlagStaysBusy)
{
    TqName_Cache cache;
    ASSERT_TRUE(Take_Busy_Flag(cache.Busy_Flag(), 0));
    EXPECT_FALSE(cache.Add("held.example", 1));
    Release_Busy_Flag(cache.Busy_Flag());
    EXPECT_TRUE(cache.Add("held.example", 1));
    EXPECT_FALSE(cache.Add("HELD.example", 2));  // already known
    uint32_t number = 0;
    EXPECT_TRUE(cache.Find("Held.Example", number));
    EXPECT_EQ(number, 1u);
    EXPECT_FALSE(cache.Find("held.example.", number));
}

TEST(Name_Cache, StopsGrowingAtItsCapacity)
{
    TqName_Cache cache;
    for (size_t i = 0; i < TqName_Cache::Capacity; ++i)
        ASSERT_TRUE(cache.Add("host" + std::to_string(i), uint32_t(i)));
    EXPECT_FALSE(cache.Add("one.too.many", 1));
    EXPECT_EQ(cache.Count(), TqName_Cache::Capacity);
}

TEST(Name_Cache, LookupsRunBesideInsertions)
{
    TqName_Cache cache;
    constexpr int Writers = 4;
    constexpr int Names = 50;
    std::vector<std::thread> threads;
    for (int w = 0; w < Writers; ++w)
        threads.emplace_back([&cache, w] {
            for (int n = 0; n < Names; ++n)
                cache.Add("w" + std::to_string(w) + "n" + std::to_string(n), uint32_t(w * Names + n));
        });
    uint32_t number = 0;
    for (int round = 0; round < 200; ++round) {
        if (cache.Find("w0n0", number)) {
            ASSERT_EQ(number, 0u);  // an entry is seen whole or not at all
        }
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(cache.Count(), size_t(Writers * Names));
    for (int w = 0; w < Writers; ++w)
        for (int n = 0; n < Names; ++n) {
            ASSERT_TRUE(cache.Find("w" + std::to_string(w) + "n" + std::to_string(n), number));
            EXPECT_EQ(number, uint32_t(w * Names + n));
        }
}

}  // namespace
