// The server's access rules and guards on their own, with the clock injected: who reaches which
// files in each folder mode, what server.ini's relay and access entries mean, how password tries
// slow down and recover, and how long login bytes are remembered.

#include "platform/TqClock.h"
#include "server/policy/TqAccess_Rules.h"
#include "server/policy/TqFile_Access.h"
#include "server/policy/TqPassword_Guard.h"
#include "server/policy/TqReplay_Guard.h"

#include <gtest/gtest.h>

namespace {

using Op = TqFile_Operation;
using Mode = TqFolder_Mode;

struct Access_Case {
    Mode mode;
    Op operation;
    TqFile_Asker asker;
    bool allowed;
    bool staff_view;
};

constexpr TqFile_Asker Public_Client{true, false, false, false};
constexpr TqFile_Asker Key_Holder{false, false, false, false};
constexpr TqFile_Asker Logged_In{false, true, false, false};
constexpr TqFile_Asker Staff{false, true, true, false};
constexpr TqFile_Asker Suspended{false, true, true, true};

TEST(Security_Policy, FileAccessFollowsTheModeAndWhatTheAskerProved)
{
    const std::vector<Access_Case> cases{
        {Mode::Public_Read, Op::Download, Public_Client, true, false},
        {Mode::Public_Read, Op::Download, Suspended, true, false},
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
    EXPECT_EQ(rules.Mode(u"orv supervisor", u"UPLOADED FROM SETUP"), Mode::Drop_Box);
    EXPECT_EQ(rules.Mode(u"ORV Supervisor", u"Anything Else"), Mode::Private);
    EXPECT_EQ(rules.Quota(u"ORV Supervisor", u"Uploaded from Setup"), 10 << 20);
    EXPECT_EQ(rules.Reserved_To(u"KVMCONTROL_Alpha"), u"ORV Agents");
    EXPECT_EQ(rules.Reserved_To(u"kvmRemote_0101_10:00:00"), u"");
    // Customers reach the agents only; agents the whole group; a pair without agents each other.
    EXPECT_EQ(rules.Reachable_From(u"ORV Support"), std::vector<std::u16string>{u"ORV Agents"});
    EXPECT_EQ(rules.Reachable_From(u"ORV Agents"), (std::vector<std::u16string>{u"ORV Support", u"ORV Agents"}));
    EXPECT_EQ(rules.Reachable_From(u"One"), (std::vector<std::u16string>{u"One", u"Two"}));
    EXPECT_EQ(rules.Reachable_From(u"Alone"), std::vector<std::u16string>{u"Alone"});
    EXPECT_EQ(rules.Relay_Scope(u"ORV SUPPORT"), rules.Relay_Scope(u"ORV Agents"));
    EXPECT_NE(rules.Relay_Scope(u"One"), rules.Relay_Scope(u"Alone"));
    EXPECT_TRUE(rules.Scope_Has_Agents(u"ORV Support"));
    EXPECT_FALSE(rules.Scope_Has_Agents(u"Two"));

    // The administrator's side replaces entries and refuses what cannot be.
    std::string problem;
    EXPECT_TRUE(TqAccess_Rules::Set_Mode(ini, u"ORV Supervisor", u"Uploaded from Setup", "public-read", problem));
    EXPECT_FALSE(TqAccess_Rules::Set_Mode(ini, u"ORV Supervisor", u"X", "everyone", problem));
    EXPECT_FALSE(TqAccess_Rules::Set_Group(ini, u"other", {u"ORV Agents"}, problem));
    EXPECT_EQ(problem, "\"ORV Agents\" is in the relay group \"support\"");
    EXPECT_FALSE(TqAccess_Rules::Set_Group(ini, u"public", {u"ORV Supervisor"}, problem));
    EXPECT_TRUE(TqAccess_Rules::Set_Group(ini, u"pair", {}, problem));
    const TqAccess_Rules changed = TqAccess_Rules::From_Ini(ini);
    EXPECT_EQ(changed.Mode(u"ORV Supervisor", u"Uploaded from Setup"), Mode::Public_Read);
    EXPECT_EQ(changed.Group_Of(u"One"), nullptr);
    EXPECT_EQ(ini.Get_All("files", "mode").size(), 2u);
}

TEST(Security_Policy, PasswordTriesWaitLongerEachTimeAndRecover)
{
    TqClock clock(1e-3);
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
    const double now = 46000.5, minute = 1.0 / 1440;
    EXPECT_TRUE(guard.First_Time("login one", now, now, 60));
    EXPECT_FALSE(guard.First_Time("login one", now, now + 30 * minute, 60));
    EXPECT_TRUE(guard.First_Time("login two", now, now + 30 * minute, 60));
    // Past the tolerance the clock check declines them; the guard forgets.
    EXPECT_TRUE(guard.First_Time("login one", now, now + 61 * minute, 60));
    // Without a clock check they are kept a day.
    EXPECT_TRUE(guard.First_Time("login three", 0, now, 0));
    EXPECT_FALSE(guard.First_Time("login three", 0, now + 23 * 60 * minute, 0));
}

}  // namespace
