// Correctness under attack: a file named like another upload's bookkeeping cannot spoil that
// upload, answers larger than the output queue's limit are still delivered, and a name made to
// look like a log line stays inside its own line.

#include "attack/Attack_Fixture.h"

#include "platform/Date_Time.h"
#include "platform/Paths.h"
#include "server/wire/TqLarge_File_Handler.h"

namespace {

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
}

}  // namespace
