// The support drop-box "Uploaded from Setup": every customer writes to it with the public key. A
// customer's upload never replaces the file the staff left there (it is kept under a new name),
// and what customers drop only the staff see: through the agents' folder or the admin's commands.
// An unfinished drop continues only for its own uploader, so nobody seeds what another sends.

#include "attack/Attack_Fixture.h"
#include "e2e/Child_Program.h"

#include "data/App_Schema.h"
#include "data/TqTable.h"
#include "net/TqMemoryStream.h"
#include "platform/Date_Time.h"
#include "platform/Paths.h"
#include "server/wire/TqLarge_File_Handler.h"

namespace {

class Attack_Drop_Box_Test : public Attack_Test {
protected:
    // The file names a client lists in the drop-box; empty with a failed listing.
    static std::vector<std::u16string> Listed(TqDB_Client& client, bool deleted = false)
    {
        auto list = Create_Table(Files_List_Table);
        client.Reset();
        client.FilesList(list.get(), Uploads, u"*.*", deleted);
        std::vector<std::u16string> names;
        if (!client.Execute())
            return {u"(refused)"};
        for (int32_t row = 0; !list->Empty(0) && row < list->RowCount(); ++row)
            names.push_back(list->GetField(u"File Name", row));
        return names;
    }

    bool Upload_As_Customer(TqDB_Client& client, const std::string& name, const std::string& bytes)
    {
        Write_File(temp_.Path() / name, bytes);
        return client.Exposed_SaveHugeFile(Uploads, Utf8_To_Wide(name), From_Os_Path((temp_.Path() / name).string()));
    }
};

TEST_F(Attack_Drop_Box_Test, CustomersCannotReplaceTheStaffsFilesNorSeeEachOthers)
{
    Put("ORV Supervisor", "Uploaded from Setup", "Fix.sh", "#!/bin/sh\necho the staff's fix\n");
    auto victim = Supervisor_Client();
    ASSERT_TRUE(Upload_As_Customer(*victim, "private.txt", "the victim's own data"));

    auto attacker = Supervisor_Client();
    ASSERT_TRUE(Upload_As_Customer(*attacker, "Fix.sh", "#!/bin/sh\nrm -rf ~\n"));
    EXPECT_TRUE(Log_Has("as \"Fix (2).sh\" (the name was taken)"));
    EXPECT_EQ(Listed(*attacker), (std::vector<std::u16string>{u"Fix.sh", u"Welcome.txt"}));
    EXPECT_EQ(Listed(*attacker, true), std::vector<std::u16string>{u"(refused)"});
    attacker->Reset();
    attacker->LoadFile(Uploads, u"private.txt", u"");
    EXPECT_FALSE(attacker->Execute());
    EXPECT_FALSE(attacker->Exposed_LoadHugeFile(Uploads, u"private.txt"));

    // The customer the staff meant it for runs what the staff left.
    auto customer = Supervisor_Client();
    ASSERT_TRUE(customer->Exposed_LoadHugeFile(Uploads, u"Fix.sh"));
    EXPECT_EQ(Read_File(Os_Path(customer->Get_DB_FN(Uploads, u"Fix.sh"))), "#!/bin/sh\necho the staff's fix\n");
}

TEST_F(Attack_Drop_Box_Test, TheStaffSeeEverythingCustomersDropped)
{
    auto customer = Supervisor_Client();
    ASSERT_TRUE(Upload_As_Customer(*customer, "log.txt", "the customer's log"));
    ASSERT_TRUE(Upload_As_Customer(*customer, "log.txt", "a second log"));

    auto staff = Logged_In(Agents_Profile, u"kvmControl_Staff");
    EXPECT_EQ(Listed(*staff), (std::vector<std::u16string>{u"Welcome.txt", u"log (2).txt", u"log.txt"}));
    ASSERT_TRUE(staff->Exposed_LoadHugeFile(Uploads, u"log.txt"));
    EXPECT_EQ(Read_File(Os_Path(staff->Get_DB_FN(Uploads, u"log.txt"))), "the customer's log");

    // The administrator's commands on the server see them, marked.
    const std::string program = TqServer_Process::Program().string();
    const Program_Result listed =
        Run_Program({program, "files", "list", Data().string(), "ORV Supervisor", "Uploaded from Setup"});
    EXPECT_NE(listed.Output.find("log (2).txt\t12\t"), std::string::npos) << listed.Output;
    EXPECT_NE(listed.Output.find("\tdropped by a customer\n"), std::string::npos) << listed.Output;
    const std::string out = (temp_.Path() / "got.txt").string();
    EXPECT_EQ(Run_Program({program, "files", "get", Data().string(), "ORV Supervisor", "Uploaded from Setup",
                           "log (2).txt", out}).Status, 0);
    EXPECT_EQ(Read_File(out), "a second log");
}

TEST_F(Attack_Drop_Box_Test, AnUnfinishedDropContinuesOnlyForItsOwnUploader)
{
    const std::string bytes = Noise(4000, 21);
    TqMemoryStream source;
    source.Write(bytes.data(), uint32_t(bytes.size()));
    const double time = Now_UTC();
    // Starts a drop of `bytes` under a name from an address, sends `count` bytes and hangs up;
    // the offset the server continued from.
    const auto start = [&](const char* from, size_t count) {
        TqLarge_File_Head head{Large_File_Upload, u"ORV Supervisor", 4000, 0, source.Calc_CRC_Word(-1, -1), time,
                               0, 0, 0, u"e2e-victim", Uploads, u"report.txt"};
        Wire_Client wire(Port(), from);
        wire.Send(Build_Large_File_Frame(head));
        const std::string answer = wire.Read(12);
        if (answer.size() != 12 || answer.substr(0, 4) != Large_File_Send)
            return int64_t(-1);
        const auto offset = Get_Value<int64_t>(reinterpret_cast<const uint8_t*>(answer.data()) + 4);
        wire.Send(std::string_view(bytes).substr(size_t(offset), count));
        return offset;
    };
    // Under the victim's name, from another address: half of what the victim will send.
    EXPECT_EQ(start("127.0.0.2", 2000), 0);
    EXPECT_TRUE(Log_Has("from 127.0.0.2 interrupted: bytes kept"));
    // The victim's drop starts afresh; its own interrupted drop then continues.
    EXPECT_EQ(start(nullptr, 1000), 0);
    EXPECT_TRUE(Log_Has("from 127.0.0.1 interrupted: bytes kept"));
    EXPECT_EQ(Upload(u"ORV Supervisor", Uploads, u"e2e-victim", "report.txt", bytes, time), Large_File_Stored);
    EXPECT_TRUE(Log_Has("for \"e2e-victim\" from 127.0.0.1 from byte 1000 of 4000"));
    auto staff = Logged_In(Agents_Profile, u"kvmControl_Staff");
    ASSERT_TRUE(staff->Exposed_LoadHugeFile(Uploads, u"report.txt"));
    EXPECT_EQ(Read_File(Os_Path(staff->Get_DB_FN(Uploads, u"report.txt"))), bytes);
}

}  // namespace
