// Files between the supervisor's own client and the server's "Uploaded from Setup" folder, as the
// support desk moves them: batch fetches skipped when the local copy is current, file lists,
// uploads, and a large download that survives the server being killed halfway.

#include "e2e/E2e_Fixture.h"

#include "data/App_Schema.h"
#include "data/TqTable.h"
#include "platform/Paths.h"
#include "platform/Unicode.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class Files_Test : public E2e_Test {
protected:
    Files_Test() : client(Supervisor_Client()) { status.Attach(*client); }

    // Puts a file into the server's uploads folder as the administrator does.
    void Put_On_Server(const std::string& name, const std::string& bytes)
    {
        Write_File(temp_.Path() / name, bytes);
        ASSERT_TRUE(Admin({"files", "put"}, {"ORV Supervisor", Wide_To_Utf8(Uploads), (temp_.Path() / name).string()}));
    }

    fs::path Cache_Path(const std::u16string& name) { return Os_Path(client->Get_DB_FN(Uploads, name)); }

    // The response size the last batch's time line reports, in KiB; -1 without one.
    double Last_Response_Kb() const
    {
        for (auto it = status.Notes.rbegin(); it != status.Notes.rend(); ++it) {
            const size_t size = it->find(u"(Size ");
            if (it->rfind(u"Operation Time", 0) != 0 || size == std::u16string::npos)
                continue;
            std::string figure = Wide_To_Utf8(it->substr(size + 6, it->find(u" KBytes") - size - 6));
            std::erase(figure, ',');
            return std::stod(figure);
        }
        return -1;
    }

    // The KiB a large download's receiving line announces; -1 without one.
    double Announced_Kb() const
    {
        static constexpr std::u16string_view Receiving = u"Receiving Response from server... (";
        for (const std::u16string& note : status.Notes) {
            const size_t at = note.find(Receiving);
            if (at == std::u16string::npos)
                continue;
            std::string figure = Wide_To_Utf8(note.substr(at + Receiving.size()));
            std::erase(figure, ',');
            return std::stod(figure);
        }
        return -1;
    }

    bool Fetch(const std::u16string& name, const std::u16string& target = {})
    {
        client->Reset();
        client->LoadFile(Uploads, name, target);
        return client->Execute();
    }

    std::unique_ptr<TqDB_Client> client;
    Status_Record status;
};

TEST_F(Files_Test, AFetchIsSkippedWhileTheLocalCopyIsCurrent)
{
    const std::string bytes = Noise(300000, 1);
    Put_On_Server("noise.bin", bytes);
    ASSERT_TRUE(Fetch(u"noise.bin"));
    EXPECT_EQ(Read_File(Cache_Path(u"noise.bin")), bytes);
    EXPECT_GT(Last_Response_Kb(), 290);

    // Size, time and checksum of the copy agree: the server sends no bytes.
    ASSERT_TRUE(Fetch(u"noise.bin"));
    EXPECT_LT(Last_Response_Kb(), 5);
    EXPECT_EQ(Read_File(Cache_Path(u"noise.bin")), bytes);

    // A copy changed in place (same size, same time) is fetched again.
    const auto time = fs::last_write_time(Cache_Path(u"noise.bin"));
    std::string changed = bytes;
    changed[1000] = char(~changed[1000]);
    Write_File(Cache_Path(u"noise.bin"), changed);
    fs::last_write_time(Cache_Path(u"noise.bin"), time);
    ASSERT_TRUE(Fetch(u"noise.bin"));
    EXPECT_GT(Last_Response_Kb(), 290);
    EXPECT_EQ(Read_File(Cache_Path(u"noise.bin")), bytes);
}

TEST_F(Files_Test, AFetchGoesToTheAlternativeTargetAndAMissingFileFails)
{
    const std::u16string target = From_Os_Path((temp_.Path() / "elsewhere" / "Welcome copy.txt").string());
    ASSERT_TRUE(Fetch(u"Welcome.txt", target));
    EXPECT_EQ(Read_File(Os_Path(target)), "Welcome to ORV support. Files you upload appear here.\n");
    EXPECT_FALSE(fs::exists(Cache_Path(u"Welcome.txt")));

    EXPECT_FALSE(Fetch(u"No Such File.txt"));
    EXPECT_TRUE(status.Error_Has(u"[From Server]"));
    EXPECT_FALSE(fs::exists(Cache_Path(u"No Such File.txt")));
}

TEST_F(Files_Test, AnUploadIsListedAndFetchedBackByTheStaff)
{
    const std::string bytes = Noise(2500000, 2);
    Write_File(temp_.Path() / "report.bin", bytes);
    ASSERT_TRUE(client->Exposed_SaveHugeFile(Uploads, u"report.bin", From_Os_Path((temp_.Path() / "report.bin").string())));

    // The staff reach the drop-box through the agents' folder, and see what customers dropped.
    auto staff = Logged_In(Agents_Profile, u"kvmControl_Files");
    auto list = Create_Table(Files_List_Table);
    staff->Reset();
    staff->FilesList(list.get(), Uploads, u"*.bin", false);
    ASSERT_TRUE(staff->Execute());
    ASSERT_EQ(list->RowCount(), 1);
    EXPECT_EQ(list->GetField(u"File Name", 0), u"report.bin");
    EXPECT_EQ(list->GetRField(u"File Size in Bytes", 0), 2500000);

    const auto fetch = [&](const std::u16string& name, const std::u16string& target) {
        staff->Reset();
        staff->LoadFile(Uploads, name, target);
        return staff->Execute();
    };
    const std::u16string back = From_Os_Path((temp_.Path() / "back.bin").string());
    ASSERT_TRUE(fetch(u"report.bin", back));
    EXPECT_EQ(Read_File(Os_Path(back)), bytes);

    // A second upload under the same name replaces nothing: it is kept under a name of its own.
    const std::string second = Noise(1000, 3);
    Write_File(temp_.Path() / "report.bin", second);
    ASSERT_TRUE(client->Exposed_SaveHugeFile(Uploads, u"report.bin", From_Os_Path((temp_.Path() / "report.bin").string())));
    ASSERT_TRUE(fetch(u"report.bin", back));
    EXPECT_EQ(Read_File(Os_Path(back)), bytes);
    ASSERT_TRUE(fetch(u"report (2).bin", back));
    EXPECT_EQ(Read_File(Os_Path(back)), second);
}

TEST_F(Files_Test, ALargeDownloadCutByAKilledServerResumesAfterItsRestart)
{
    constexpr size_t Total = 32 * 1024 * 1024;
    const std::string bytes = Noise(Total, 4);
    Put_On_Server("large.bin", bytes);

    // The server dies as soon as the first part has arrived.
    bool killed = false;
    status.On_Progress = [&](double percent) {
        if (!killed && percent >= 1 && percent < 100 && !status.Notes.empty() &&
            status.Notes.back().find(u"Receiving") != std::u16string::npos) {
            killed = true;
            Kill_Server();
        }
    };
    EXPECT_FALSE(client->Exposed_LoadHugeFile(Uploads, u"large.bin"));
    ASSERT_TRUE(killed);
    const fs::path temp = Cache_Path(u"large.bin.Temp");
    ASSERT_TRUE(fs::exists(temp));
    const auto part = fs::file_size(temp);
    EXPECT_GT(part, 0u);
    EXPECT_LT(part, Total);
    EXPECT_FALSE(fs::exists(Cache_Path(u"large.bin")));

    Restart_Server();
    status.Notes.clear();
    ASSERT_TRUE(client->Exposed_LoadHugeFile(Uploads, u"large.bin")) << Wide_To_Utf8(status.Errors.back());
    EXPECT_EQ(Read_File(Cache_Path(u"large.bin")), bytes);
    EXPECT_FALSE(fs::exists(temp));
    // Only the missing part travelled: the receiving line announces its size.
    EXPECT_NEAR(Announced_Kb(), double(Total - part) / 1024, 0.06);

    // The copy is now current: a third download moves nothing.
    status.Notes.clear();
    ASSERT_TRUE(client->Exposed_LoadHugeFile(Uploads, u"large.bin"));
    EXPECT_EQ(Announced_Kb(), -1);
}

}  // namespace
