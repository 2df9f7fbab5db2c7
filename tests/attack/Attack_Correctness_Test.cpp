// Correctness under attack: a file named like another upload's bookkeeping cannot spoil that
// upload, answers larger than the output queue's limit are still delivered, a name made to look
// like a log line (or to reorder one) stays inside its own line as it was sent, names with lone
// surrogates are refused, and the server runs with every descriptor the system allows it.

#include "attack/Attack_Fixture.h"

#include "client/Built_In_Identity.h"
#include "platform/Date_Time.h"
#include "platform/Paths.h"
#include "server/wire/TqLarge_File_Handler.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <sys/resource.h>

namespace {

const std::u16string Supervisor(Supervisor_DB_Folder);

class Attack_Correctness_Test : public Attack_Test {};

TEST_F(Attack_Correctness_Test, AnUploadNamedLikeAnotherUploadsFactsSpoilsNothing)
{
    Admin({"files", "add"}, {"E2E Folder", "Secrets"});
    Login_Client owner(Port(), E2e_Folder, Key_Of(E2e_Folder), u"e2e-owner");
    ASSERT_TRUE(owner.Accepted());
    // Each upload stops partway: "report.info" after half, then "report" after a few bytes.
    const std::string bytes = Noise(1000, 11);
    TqMemoryStream source;
    source.Write(bytes.data(), uint32_t(bytes.size()));
    const double time = Now_UTC();
    const auto start = [&](const std::u16string& name, size_t sent) {
        TqLarge_File_Head head{Large_File_Upload, E2e_Folder, 1000, 0, source.Calc_CRC_Word(-1, -1), time, 0, 0, 0,
                               u"e2e-owner", u"Secrets", name};
        Wire_Client wire(Port());
        wire.Send(Build_Large_File_Frame(head));
        EXPECT_EQ(wire.Read(12).substr(0, 4), Large_File_Send);
        wire.Send(bytes.substr(0, sent));
    };
    const std::filesystem::path partial = Data() / "folders" / "E2E Folder" / "files" / "Secrets" / ".partial";
    start(u"report.info", 500);
    for (int turn = 0; turn < 500 && !(std::filesystem::exists(partial / "report.info") &&
                                       std::filesystem::file_size(partial / "report.info") == 500);
         ++turn)
        Run_Loop_Until([] { return false; }, 10);
    start(u"report", 10);
    // The first one continues from where it stopped (the same source) and arrives whole.
    EXPECT_EQ(Upload(E2e_Folder, u"Secrets", u"e2e-owner", "report.info", bytes, time), Large_File_Stored);
    EXPECT_TRUE(Log_Has("upload of \"Secrets/report.info\" in \"E2E Folder\" for \"e2e-owner\" from 127.0.0.1 from byte 500"));
    EXPECT_TRUE(Read_File(partial.parent_path() / "report.info") == bytes);
}

TEST_F(Attack_Correctness_Test, AnAnswerLargerThanTheQueueLimitIsDelivered)
{
    const std::string bytes = Noise(20u << 20, 12);
    Put("ORV Supervisor", "Application Updates", "large.zip", bytes);
    auto customer = Supervisor_Client();
    customer->Reset();
    customer->LoadFile(u"Application Updates", u"large.zip", u"");
    ASSERT_TRUE(customer->Execute());
    EXPECT_EQ(Read_File(Os_Path(customer->Get_DB_FN(u"Application Updates", u"large.zip"))), bytes);
}

TEST_F(Attack_Correctness_Test, ANameCannotWriteALogLineOfItsOwn)
{
    const std::u16string forged = u"x\n2099-01-01 00:00:00.000 UTC login \"admin\" in \"ORV Agents\" from 10.0.0.1";
    Login_Client login(Port(), E2e_Folder, Key_Of(E2e_Folder), forged);
    EXPECT_TRUE(login.Accepted());
    ASSERT_TRUE(Log_Has("login \"x\\x0a2099-01-01 00:00:00.000 UTC login \"admin\""));
    EXPECT_EQ(Log().find("\n2099-01-01"), std::string::npos);

    // C1 controls, separators and bidirectional overrides show as bytes, not as what they do.
    const struct {
        std::u16string name;
        std::string logged;
    } hidden[] = {{u"e2e-\u202Eexe.txt", "e2e-\\xe2\\x80\\xaeexe.txt"},
                  {u"e2e-\u2067rtl\u2069", "e2e-\\xe2\\x81\\xa7rtl\\xe2\\x81\\xa9"},
                  {u"e2e-\u2028line", "e2e-\\xe2\\x80\\xa8line"},
                  {u"e2e-\u0085next", "e2e-\\xc2\\x85next"}};
    for (const auto& c : hidden) {
        Login_Client named(Port(), E2e_Folder, Key_Of(E2e_Folder), c.name);
        EXPECT_TRUE(named.Accepted());
        EXPECT_TRUE(Log_Has("login \"" + c.logged + "\"")) << c.logged;
    }
    EXPECT_EQ(Log().find("\u202E"), std::string::npos);
}

TEST_F(Attack_Correctness_Test, NamesWithLoneSurrogatesAreRefused)
{
    // Both map to the name with U+FFFD on disk and in text: they would pass for each other.
    const std::u16string lone_high = u"e2e-\xD800x", lone_low = u"e2e-\xDC00x";
    for (const std::u16string& name : {lone_high, lone_low}) {
        Login_Client login(Port(), E2e_Folder, Key_Of(E2e_Folder), name);
        EXPECT_EQ(login.Answer(), "");
        TqLarge_File_Head head{Large_File_Upload, Supervisor, 5, 0, 0, Now_UTC(), 0, 0, 0,
                               u"e2e-customer", Uploads, name + u".txt"};
        EXPECT_EQ(Large_File_Word(head), Large_File_Refused);
        head.User = name;
        head.Name = u"fine.txt";
        EXPECT_EQ(Large_File_Word(head), Large_File_Refused);
    }
    EXPECT_TRUE(Log_Has("login not answered for"));
    EXPECT_TRUE(Log_Has("a user name with a lone surrogate"));
    // A name with a whole pair is a name like any other.
    Login_Client paired(Port(), E2e_Folder, Key_Of(E2e_Folder), u"e2e-\xD83D\xDE00");
    EXPECT_TRUE(paired.Accepted());
    EXPECT_EQ(Upload(Supervisor, Uploads, u"e2e-customer", "pair\xF0\x9F\x98\x80.txt", "hello"),
              Large_File_Stored);
}

TEST_F(Attack_Correctness_Test, TheServerRunsWithTheHardOpenFileLimit)
{
    // Started with a low soft limit, as a service manager may leave it.
    rlimit inherited{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &inherited), 0);
    rlimit low = inherited;
    low.rlim_cur = std::min<rlim_t>(inherited.rlim_max, 256);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    Restart_Server();
    setrlimit(RLIMIT_NOFILE, &inherited);
    std::ifstream limits("/proc/" + std::to_string(Server_Pid()) + "/limits");
    std::string line, soft, hard;
    while (std::getline(limits, line))
        if (line.rfind("Max open files", 0) == 0)
            std::istringstream(line.substr(14)) >> soft >> hard;
    ASSERT_FALSE(soft.empty());
    EXPECT_EQ(soft, hard);
}

}  // namespace
