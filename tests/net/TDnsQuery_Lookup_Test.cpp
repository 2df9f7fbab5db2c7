// Lookups over the network: against dnsmasq, and against a scripted peer for what the client
// accepts as its answer.

#include "net/TDnsQuery.h"

#include "net/Dns_Message.h"
#include "net/Scripted_Dns_Peer.h"
#include "net/Sockets.h"
#include "support/Dnsmasq_Server.h"
#include "support/Test_Sockets.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives the number of a dotted address in the form GetAddress returns, for direct comparison.
uint32_t Address(const char* dotted)
{
    return Test_Address(dotted);
}

class TDnsQuery_Lookup : public testing::Test {
protected:
    // One dnsmasq serves the whole suite and is started once; each test's SetUp checks that it
    // runs.
    static void SetUpTestSuite()
    {
        Server = std::make_unique<Dnsmasq_Server>(std::vector<std::string>{
            "--host-record=alpha.orv.test,10.1.2.3",
            "--host-record=beta.orv.test,10.1.2.4",
            "--cname=www.orv.test,alpha.orv.test",
            "--host-record=six.orv.test,2001:db8::6",  // an address, but not of the kind asked for
            "--local=/orv.test/",                     // everything else in orv.test does not exist
        });
    }
    static void TearDownTestSuite() { Server.reset(); }

    void SetUp() override
    {
        if (!Dnsmasq_Server::Installed())
            GTEST_SKIP() << Dnsmasq_Server::Missing;
        ASSERT_TRUE(Server->Running()) << Server->Output();
        // Every test's query goes to the suite's dnsmasq at its address and port.
        query.Addr = Dnsmasq_Server::Address;
        query.Port = Server->Port();
    }
    // DNS_Over_TCP is process-wide, so it is reset to keep later tests on UDP.
    void TearDown() override { DNS_Over_TCP = false; }

    static std::unique_ptr<Dnsmasq_Server> Server;
    TDnsQuery query;
};

std::unique_ptr<Dnsmasq_Server> TDnsQuery_Lookup::Server;

TEST_F(TDnsQuery_Lookup, FindsTheAddressOfAName)
{
    int32_t id = query.ALookup("alpha.orv.test");
    // A DNS header alone is 12 bytes, so a longer response holds at least a question.
    ASSERT_GT(query.ResponseLen(), 12);
    EXPECT_EQ(query.ResponseID(), id);
    EXPECT_EQ(query.ResponseCode(), 0);
    EXPECT_EQ(query.QuestionName(), "alpha.orv.test");
    // Type 1 is an IPv4 address record.
    EXPECT_EQ(query.QuestionType(), 1);
    EXPECT_EQ(query.GetAddress(0), Address("10.1.2.3"));
    // The name has one address, so index 1 finds none and gives 0.
    EXPECT_EQ(query.GetAddress(1), 0u);
}

TEST_F(TDnsQuery_Lookup, FollowsACanonicalName)
{
    query.ALookup("www.orv.test");
    ASSERT_GT(query.ResponseLen(), 12);
    ASSERT_EQ(query.AnswerCount(), 2);
    // Type 5 is a canonical-name record. GetAddress(0) still gives alpha's address, so it counts
    // only address records and skips this one.
    EXPECT_EQ(query.AnswerType(0), 5);
    EXPECT_EQ(query.AnswerTag(0), -1);
    EXPECT_EQ(query.AnswerName(1), "alpha.orv.test");
    EXPECT_EQ(query.GetAddress(0), Address("10.1.2.3"));
}

TEST_F(TDnsQuery_Lookup, ANameWithoutAnswerGivesNoAddress)
{
    query.ALookup("beta.orv.test");
    ASSERT_EQ(query.GetAddress(0), Address("10.1.2.4"));
    // The earlier answer must not show through a later one that has none.
    query.ALookup("six.orv.test");
    EXPECT_GT(query.ResponseLen(), 12);
    EXPECT_EQ(query.ResponseCode(), 0);
    // The name exists but has no IPv4 record: code 0 and no answers, and GetAddress gives 0
    // instead of beta's earlier address.
    EXPECT_EQ(query.ResponseANCount(), 0);
    EXPECT_EQ(query.GetAddress(0), 0u);

    query.ALookup("missing.orv.test");
    // Code 3 is a nonexistent name, so again no address comes back.
    EXPECT_EQ(query.ResponseCode(), 3);  // no such name
    EXPECT_EQ(query.GetAddress(0), 0u);
}

TEST_F(TDnsQuery_Lookup, ConsecutiveLookupsUseConsecutiveIdentifiers)
{
    query.ALookup("alpha.orv.test");
    int32_t first = query.ResponseID();
    query.ALookup("beta.orv.test");
    // The uint16_t cast lets the check hold when the identifier wraps from 65535 to 0.
    EXPECT_EQ(query.ResponseID(), uint16_t(first + 1));
    EXPECT_EQ(query.GetAddress(0), Address("10.1.2.4"));
}

TEST_F(TDnsQuery_Lookup, AsksOverTcpWhenSet)
{
    DNS_Over_TCP = true;
    int32_t id = query.ALookup("www.orv.test");
    ASSERT_GT(query.ResponseLen(), 12);
    EXPECT_EQ(query.ResponseID(), id);
    EXPECT_EQ(query.GetAddress(0), Address("10.1.2.3"));
}

TEST(TDnsQuery_Peer, IgnoresDatagramsThatAreNotTheAnswer)
{
    // Copies the query, shifts its big-endian identifier in bytes 0 and 1 by delta, and sets the
    // high flag byte. 0x81 marks a response with recursion desired; 0x01 leaves it marked as a
    // query.
    auto with_id = [](const std::vector<uint8_t>& query, int delta, uint8_t flags_high) {
        std::vector<uint8_t> reply = query;
        uint16_t id = uint16_t((query[0] << 8 | query[1]) + delta);
        reply[0] = uint8_t(id >> 8);
        reply[1] = uint8_t(id);
        reply[2] = flags_high;
        return reply;
    };
    Scripted_Dns_Peer peer({
        // A late answer to an earlier query, carrying another identifier and another address.
        [&](const auto& q) {
            std::vector<uint8_t> reply = with_id(q, -1, 0x81);
            // Byte 7 is the low byte of the answer count, so the reply claims one answer.
            reply[7] = 1;
            Dns_Message answer(0, 0, 0, 0);
            answer.A_Record(Question_Offset, {192, 0, 2, 66});
            // The answer record from the message is appended to the copied query without its
            // 12-byte header.
            reply.insert(reply.end(), answer.Data().begin() + 12, answer.Data().end());
            return reply;
        },
        [](const auto&) { return std::vector<uint8_t>(11, 0x81); },  // too short for a header
        [&](const auto& q) { return with_id(q, 0, 0x01); },           // our identifier, but a query
        [&](const auto& q) {
            // Of the four datagrams only this one has the query's identifier, the response flag
            // and an answer; the others are a stale answer, 11 bytes too short for a header, and a
            // copy still marked as a query.
            std::vector<uint8_t> reply = with_id(q, 0, 0x81);
            reply[7] = 1;
            Dns_Message answer(0, 0, 0, 0);
            answer.A_Record(Question_Offset, {192, 0, 2, 7});
            reply.insert(reply.end(), answer.Data().begin() + 12, answer.Data().end());
            return reply;
        },
    });
    TDnsQuery query;
    query.Addr = "127.0.0.1";
    query.Port = peer.Port();
    int32_t id = query.ALookup("alpha.orv.test");
    ASSERT_GT(query.ResponseLen(), 12);
    EXPECT_EQ(query.ResponseID(), id);
    EXPECT_EQ(query.GetAddress(0), Address("192.0.2.7"));
}

TEST(TDnsQuery_Peer, NoAnswerInTimeGivesNoResponse)
{
    // With no replies scripted the peer never answers, so the lookup gives up, with -1 as its
    // response length.
    Scripted_Dns_Peer silent({});
    TDnsQuery query;
    query.Addr = "127.0.0.1";
    query.Port = silent.Port();
    query.ALookup("alpha.orv.test");
    EXPECT_EQ(query.ResponseLen(), -1);
    EXPECT_EQ(query.GetAddress(0), 0u);
    // An address that cannot be parsed also leaves no response.
    query.Addr = "not an address";
    query.ALookup("alpha.orv.test");
    EXPECT_EQ(query.ResponseLen(), -1);
}

}  // namespace
