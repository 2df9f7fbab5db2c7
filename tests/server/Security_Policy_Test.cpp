// The server's access rules and guards on their own, with the clock injected: who reaches which
// files in each folder mode, what server.ini's relay and access entries mean, how password tries
// slow down and recover, and how long login bytes are remembered.

#include "platform/TqClock.h"
#include "server/policy/TqAccess_Rules.h"
#include "server/policy/TqFile_Access.h"
#include "server/policy/TqPassword_Guard.h"
#include "server/policy/TqReplay_Guard.h"
#include "server/relay/TqSend_Allowance.h"
#include "server/TqServer.h"

#include <gtest/gtest.h>

namespace {

using Op = TqFile_Operation;
using Mode = TqFolder_Mode;

// One row of the access table: folder mode, operation and asker, with the expected Allowed and
// Staff_View of the verdict.
struct Access_Case {
    Mode mode;
    Op operation;
    TqFile_Asker asker;
    bool allowed;
    bool staff_view;
};

// The askers differ by flags. Key_Holder sets none, Public_Client only the first, and Logged_In
// the second. Staff adds the third to Logged_In, and Suspended adds the fourth to Staff.
constexpr TqFile_Asker Public_Client{true, false, false, false};
constexpr TqFile_Asker Key_Holder{false, false, false, false};
constexpr TqFile_Asker Logged_In{false, true, false, false};
constexpr TqFile_Asker Staff{false, true, true, false};
constexpr TqFile_Asker Suspended{false, true, true, true};

TEST(Security_Policy, FileAccessFollowsTheModeAndWhatTheAskerProved)
{
    const std::vector<Access_Case> cases{
        {Mode::Public_Read, Op::Download, Public_Client, true, false},
        {Mode::Public_Read, Op::Download, Suspended, false, false},
        {Mode::Public_Read, Op::Upload, Staff, false, false},
        {Mode::Public_Read, Op::List, Public_Client, false, false},
        {Mode::Public_Read, Op::List, Key_Holder, true, false},
        {Mode::Drop_Box, Op::Upload, Public_Client, true, false},
        {Mode::Drop_Box, Op::Download, Public_Client, true, false},
        {Mode::Drop_Box, Op::List, Public_Client, true, false},
        {Mode::Drop_Box, Op::List_Deleted, Public_Client, false, false},
        {Mode::Drop_Box, Op::List_Deleted, Staff, true, true},
        {Mode::Drop_Box, Op::Download, Staff, true, true},
        {Mode::Drop_Box, Op::Upload, Suspended, false, false},
        {Mode::Private, Op::Download, Public_Client, false, false},
        {Mode::Private, Op::Download, TqFile_Asker{true, true, true, false}, false, false},
        {Mode::Private, Op::Download, Key_Holder, false, false},
        {Mode::Private, Op::Upload, Logged_In, true, false},
        {Mode::Private, Op::List_Deleted, Logged_In, true, false},
        {Mode::Private, Op::Download, Suspended, false, false},
    };
    // The case index in each message identifies the failing row. Reason must be empty exactly when
    // access is allowed.
    for (size_t i = 0; i < cases.size(); ++i) {
        const Access_Case& c = cases[i];
        const TqFile_Verdict verdict = Decide_File_Access(c.mode, c.operation, c.asker);
        EXPECT_EQ(verdict.Allowed, c.allowed) << "case " << i;
        EXPECT_EQ(verdict.Staff_View, c.staff_view) << "case " << i;
        EXPECT_EQ(verdict.Reason.empty(), c.allowed) << "case " << i;
    }
}

TEST(Security_Policy, RelayGroupsAndAgentsFoldersDecideWhoReachesWhom)
{
    TqIni_File ini;
    ini.Parse("[files]\n"
              "mode = ORV Supervisor/Uploaded from Setup: drop-box\n"
              "mode = Broken entry without a colon\n"
              "quota_mb = ORV Supervisor/Uploaded from Setup: 10\n"
              "[relay]\n"
              "group = support: ORV Support | ORV Agents\n"
              "group = pair: One | Two\n"
              "agents = ORV Agents: kvmControl_ | kvmSession_\n");
    const TqAccess_Rules rules = TqAccess_Rules::From_Ini(ini);
    // Owner and folder names match regardless of case. A folder with no mode entry falls back to
    // Private.
    EXPECT_EQ(rules.Mode(u"orv supervisor", u"UPLOADED FROM SETUP"), Mode::Drop_Box);
    EXPECT_EQ(rules.Mode(u"ORV Supervisor", u"Anything Else"), Mode::Private);
    // quota_mb 10 becomes 10 << 20 = 10485760 bytes.
    EXPECT_EQ(rules.Quota(u"ORV Supervisor", u"Uploaded from Setup"), 10 << 20);
    // A user name that begins with a prefix from the agents line, in any case, is reserved to that
    // group. Any other name gets an empty string.
    EXPECT_EQ(rules.Reserved_To(u"KVMCONTROL_Alpha"), u"ORV Agents");
    EXPECT_EQ(rules.Reserved_To(u"kvmRemote_0101_10:00:00"), u"");
    // Customers reach the agents only; agents the whole group; a pair without agents each other.
    EXPECT_EQ(rules.Reachable_From(u"ORV Support"), std::vector<std::u16string>{u"ORV Agents"});
    EXPECT_EQ(rules.Reachable_From(u"ORV Agents"), (std::vector<std::u16string>{u"ORV Support", u"ORV Agents"}));
    EXPECT_EQ(rules.Reachable_From(u"One"), (std::vector<std::u16string>{u"One", u"Two"}));
    // A name in no relay group reaches only itself.
    EXPECT_EQ(rules.Reachable_From(u"Alone"), std::vector<std::u16string>{u"Alone"});
    EXPECT_EQ(rules.Relay_Scope(u"ORV SUPPORT"), rules.Relay_Scope(u"ORV Agents"));
    EXPECT_NE(rules.Relay_Scope(u"One"), rules.Relay_Scope(u"Alone"));
    EXPECT_TRUE(rules.Scope_Has_Agents(u"ORV Support"));
    EXPECT_FALSE(rules.Scope_Has_Agents(u"Two"));

    // The administrator's side replaces entries and refuses what cannot be.
    std::string problem;
    EXPECT_TRUE(TqAccess_Rules::Set_Mode(ini, u"ORV Supervisor", u"Uploaded from Setup", "public-read", problem));
    EXPECT_FALSE(TqAccess_Rules::Set_Mode(ini, u"ORV Supervisor", u"X", "everyone", problem));
    // ORV Agents already belongs to "support", so placing it in another group is refused, and the
    // problem names both.
    EXPECT_FALSE(TqAccess_Rules::Set_Group(ini, u"other", {u"ORV Agents"}, problem));
    EXPECT_EQ(problem, "\"ORV Agents\" is in the relay group \"support\"");
    EXPECT_FALSE(TqAccess_Rules::Set_Group(ini, u"public", {u"ORV Supervisor"}, problem));
    // An empty member list removes the group, so the reread rules show no group for One.
    EXPECT_TRUE(TqAccess_Rules::Set_Group(ini, u"pair", {}, problem));
    const TqAccess_Rules changed = TqAccess_Rules::From_Ini(ini);
    EXPECT_EQ(changed.Mode(u"ORV Supervisor", u"Uploaded from Setup"), Mode::Public_Read);
    EXPECT_EQ(changed.Group_Of(u"One"), nullptr);
    // The successful Set_Mode replaced the existing mode line rather than adding one, and the
    // refused call wrote nothing. The count stays at the two lines parsed, the broken one
    // included.
    EXPECT_EQ(ini.Get_All("files", "mode").size(), 2u);
}

TEST(Security_Policy, PasswordTriesWaitLongerEachTimeAndRecover)
{
    // The clock only moves when Advance_Ms is called, so each wait below is exact.
    TqClock clock(1e-3);
    // Each address gets five free tries, and the sixth waits 60. A try before the wait ends
    // doubles it, 120 then 240 (119000 ms is short of 120). After 240000 ms the try is free again,
    // yet the next wait after five more free tries is 480, not 60. Another address is counted
    // apart.
    TqPassword_Guard guard(5, clock);
    struct Step {
        int64_t advance_ms;
        const char* address;
        int64_t wait;
    };
    const std::vector<Step> steps{
        {0, "10.0.0.1", 0},      {0, "10.0.0.1", 0},      {0, "10.0.0.1", 0},   {0, "10.0.0.1", 0},
        {0, "10.0.0.1", 0},      {0, "10.0.0.1", 60},     {0, "10.0.0.2", 0},   {30000, "10.0.0.1", 120},
        {119000, "10.0.0.1", 240}, {240000, "10.0.0.1", 0}, {0, "10.0.0.1", 0},  {0, "10.0.0.1", 0},
        {0, "10.0.0.1", 0},      {0, "10.0.0.1", 0},      {0, "10.0.0.1", 480}, {100000, "10.0.0.1", 960},
        // An hour of quiet after the wait: afresh.
        {2 * 3600000, "10.0.0.1", 0},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        clock.Advance_Ms(steps[i].advance_ms);
        EXPECT_EQ(guard.Try(steps[i].address, 1), steps[i].wait) << "step " << i;
    }
    // Several passwords in one query are several tries.
    EXPECT_EQ(guard.Try("10.0.0.3", 6), 60);
}

TEST(Security_Policy, LoginBytesAreRememberedWhileTheirStampCouldPass)
{
    TqReplay_Guard guard;
    // Times are day fractions, so a minute is 1/1440. The last argument is the tolerance in
    // minutes.
    const double now = 46000.5, minute = 1.0 / 1440;
    EXPECT_TRUE(guard.First_Time("login one", now, now, 60));
    EXPECT_FALSE(guard.First_Time("login one", now, now + 30 * minute, 60));
    EXPECT_TRUE(guard.First_Time("login two", now, now + 30 * minute, 60));
    // Past the tolerance the clock check declines them; the guard forgets.
    EXPECT_TRUE(guard.First_Time("login one", now, now + 61 * minute, 60));
    // Without a clock check they are kept a day.
    EXPECT_TRUE(guard.First_Time("login three", 0, now, 0));
    // With stamp 0 and tolerance 0, bytes seen 23 hours earlier are still refused.
    EXPECT_FALSE(guard.First_Time("login three", 0, now + 23 * 60 * minute, 0));
}

TEST(Security_Policy, RelayLimitsComeFromTheGroupThenTheWildcardThenTheDefaults)
{
    TqIni_File ini;
    ini.Parse("[relay]\n"
              "group = support: ORV Support | ORV Agents\n"
              "group = pair: One | Two\n"
              "customer_limit = support: 10 20 300\n"
              "customer_limit = *: 7 8\n"
              "session_limit = pair: 0 20\n"
              "session_limit = support: 10 twenty\n");
    const TqAccess_Rules rules = TqAccess_Rules::From_Ini(ini);
    // "support: 10 20 300" gives 10 messages a second, 20 KiB a second (20 * 1024) and 300 bytes
    // per message. "orv support" finds the group regardless of case.
    const TqRelay_Limit support = rules.Customer_Limit(u"orv support");
    EXPECT_EQ(support.Messages_Per_Second, 10);
    EXPECT_EQ(support.Bytes_Per_Second, 20 * 1024);
    EXPECT_EQ(support.Max_Message_Bytes, 300u);
    // "pair" has no customer_limit, so the wildcard applies. Its two numbers set only the first
    // values, and the largest message size comes from Default_Session_Limit.
    const TqRelay_Limit pair = rules.Customer_Limit(u"One");
    EXPECT_EQ(pair.Messages_Per_Second, 7);
    EXPECT_EQ(pair.Max_Message_Bytes, Default_Session_Limit.Max_Message_Bytes);
    // Entries that do not parse leave the defaults.
    EXPECT_EQ(rules.Session_Limit(u"One").Messages_Per_Second, Default_Session_Limit.Messages_Per_Second);
    EXPECT_EQ(rules.Session_Limit(u"ORV Agents").Bytes_Per_Second, Default_Session_Limit.Bytes_Per_Second);
    // With an empty ini every name gets the built-in defaults.
    EXPECT_EQ(TqAccess_Rules::From_Ini(TqIni_File()).Customer_Limit(u"x").Messages_Per_Second,
              Default_Customer_Limit.Messages_Per_Second);
}

TEST(Security_Policy, ASendersAllowanceRefillsDropsTheExcessAndEndsAFlood)
{
    // Four 100-byte messages at t=0 pass and the fifth is dropped. At t=0.5 two 400-byte messages
    // pass and a third is dropped. At t=2 a 601-byte message is dropped outright and 600 bytes
    // passes. That is three drops in all.
    const TqRelay_Limit limit{4, 1000, 600};
    struct Step {
        double at;
        size_t bytes;
        TqSend_Verdict verdict;
    };
    // A second's worth at once, then the excess; refilled after a pause; a message too large.
    const std::vector<Step> steps{
        {0, 100, TqSend_Verdict::Pass},   {0, 100, TqSend_Verdict::Pass},  {0, 100, TqSend_Verdict::Pass},
        {0, 100, TqSend_Verdict::Pass},   {0, 100, TqSend_Verdict::Drop},  {0.5, 400, TqSend_Verdict::Pass},
        {0.5, 400, TqSend_Verdict::Pass}, {0.5, 400, TqSend_Verdict::Drop}, {2, 601, TqSend_Verdict::Drop},
        {2, 600, TqSend_Verdict::Pass},
    };
    TqSend_Allowance allowance;
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(allowance.Admit(limit, steps[i].bytes, steps[i].at), steps[i].verdict) << "step " << i;
    EXPECT_EQ(allowance.Take_Dropped(), 3u);
    // Take_Dropped hands out the count and resets it, so the second call gives 0.
    EXPECT_EQ(allowance.Take_Dropped(), 0u);
    // Sending on at full size: dropped until five seconds' worth of excess, then a flood.
    TqSend_Verdict verdict = TqSend_Verdict::Drop;
    int dropped = 0;
    // The cap of 100 ends the loop should Flood never come, and the check on verdict then fails.
    while (verdict == TqSend_Verdict::Drop && dropped < 100) {
        verdict = allowance.Admit(limit, 600, 2);
        dropped += verdict == TqSend_Verdict::Drop;
    }
    EXPECT_EQ(verdict, TqSend_Verdict::Flood);
    EXPECT_GT(dropped, 5);
}

TEST(Security_Policy, PerAddressLimitsCountAnIpv6Slash64AsOneAddress)
{
    // IPv6 addresses sharing their first four groups get one key, ending in "/64". IPv4 and
    // IPv4-mapped addresses are kept whole.
    EXPECT_EQ(Address_Key("2001:db8:1:2:aaaa::1"), Address_Key("2001:db8:1:2:bbbb:cccc:dddd:eeee"));
    EXPECT_NE(Address_Key("2001:db8:1:2::1"), Address_Key("2001:db8:1:3::1"));
    EXPECT_EQ(Address_Key("2001:db8:1:2::1"), "2001:db8:1:2::/64");
    EXPECT_EQ(Address_Key("192.0.2.7"), "192.0.2.7");
    EXPECT_EQ(Address_Key("::ffff:192.0.2.7"), "::ffff:192.0.2.7");
}

}  // namespace
