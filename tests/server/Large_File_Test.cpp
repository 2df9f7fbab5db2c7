// Large-file transfers ("SHF!"): downloads whole, current and resumed; uploads whole and resumed,
// verified by their checksum before they replace the server's file in one step.

#include "server/Server_Fixture.h"

#include "platform/Date_Time.h"
#include "platform/Unicode.h"
#include "server/Server_Names.h"
#include "server/storage/TqFile_Store.h"
#include "server/wire/TqLarge_File_Handler.h"
#include "support/Test_Bytes.h"
#include "support/Wait_Until.h"

#include <fstream>
#include <sstream>

namespace {

// The checksum uses the same Wire_Checksum the frames carry, so it must equal the server's value
// for identical bytes.
uint16_t Checksum_Of(const std::string& bytes) { return Wire_Checksum(bytes.data(), bytes.size()); }

struct Download_Answer {
    // word is the four-byte answer. The other fields are filled only when it says bytes follow.
    std::string word;
    int64_t total = 0, offset = 0;
    uint16_t checksum = 0;
    double time = 0;
    std::string bytes;
};

class Large_File_Test : public Server_Test {
protected:
    // store_ reaches the same files the server keeps for the test folder. The server starts before
    // the login, which needs its port.
    Large_File_Test() : store_(Data().Files_Path(Test_Folder))
    {
        Start();
        // "Shared" is private: transfers go to users with a live login of the folder.
        login_ = std::make_unique<Login_Client>(Port(), Test_Folder, Key(Test_Folder), u"tester");
    }

    // Every head names the test folder, user "tester" and folder "Shared"; tests change size,
    // offset, checksum and time as needed.
    TqLarge_File_Head Head(uint8_t operation, const std::u16string& name)
    {
        TqLarge_File_Head head;
        head.Operation = operation;
        head.DB_Folder = Test_Folder;
        head.User = u"tester";
        head.Folder = u"Shared";
        head.Name = name;
        return head;
    }

    Download_Answer Download(const TqLarge_File_Head& head)
    {
        Download_Answer answer;
        Wire_Client wire(Port());
        wire.Send(Build_Large_File_Frame(head));
        answer.word = wire.Read(4);
        if (answer.word != Large_File_Follows)
            return answer;
        // The 26 fixed bytes hold the total at 0 (8 bytes), the offset at 8 (8), the checksum at
        // 16 (2) and the time at 18 (8). Then come total − offset bytes: for example, 100000 −
        // 40000 = 60000.
        const std::string fixed = wire.Read(26);
        const auto* p = reinterpret_cast<const uint8_t*>(fixed.data());
        answer.total = Get_Value<int64_t>(p);
        answer.offset = Get_Value<int64_t>(p + 8);
        answer.checksum = Get_Value<uint16_t>(p + 16);
        answer.time = Get_Value<double>(p + 18);
        answer.bytes = wire.Read(size_t(answer.total - answer.offset));
        return answer;
    }

    // Sends an upload frame and the bytes from the server's offset on, stopping after `stop_after`
    // bytes when given; gives the final answer word (or "OK#8" when stopped early).
    std::string Upload(const std::u16string& name, const std::string& bytes, uint16_t checksum, double time,
                       int64_t* offset = nullptr, size_t stop_after = std::string::npos)
    {
        TqLarge_File_Head head = Head(Large_File_Upload, name);
        head.Size = int64_t(bytes.size());
        // The head offers a third of the size as its offset, but the server's 8-byte answer
        // decides where sending starts. A fresh upload gets 0.
        head.Offset = int64_t(bytes.size() / 3);
        head.Checksum = checksum;
        head.Time = time;
        Wire_Client wire(Port());
        wire.Send(Build_Large_File_Frame(head));
        const std::string word = wire.Read(4);
        if (word != Large_File_Send)
            return word;
        const std::string start = wire.Read(8);
        const int64_t from = Get_Value<int64_t>(reinterpret_cast<const uint8_t*>(start.data()));
        if (offset)
            *offset = from;
        const std::string rest = bytes.substr(size_t(from));
        if (stop_after != std::string::npos) {
            wire.Send(rest.substr(0, stop_after));
            // Returns without reading an answer, leaving the server with a short upload.
            return std::string(Large_File_Send);
        }
        wire.Send(rest);
        // Waits up to ten seconds for the final word, after the server has checked the checksum.
        return wire.Read(4, std::chrono::seconds(10));
    }

    // Waits until the partial upload of a file holds this many bytes.
    // The server has put down what arrived of an interrupted upload (once more than before) and
    // freed its name, and the partial file holds size bytes.
    bool Partial_Holds(const std::u16string& name, uintmax_t size)
    {
        const std::string upload = "upload of \"Shared/" + Wide_To_Utf8(name) + "\"";
        // Counts log lines that mention this upload and " interrupted: ". Each call waits for a
        // count above the interruptions already seen, so repeated calls wait for a new one.
        auto interruptions = [&] {
            size_t count = 0;
            std::istringstream lines(Log());
            for (std::string line; std::getline(lines, line);)
                count += line.find(upload) != std::string::npos && line.find(" interrupted: ") != std::string::npos;
            return count;
        };
        if (!Wait_Until([&] { return interruptions() > interrupted_; }))
            return false;
        ++interrupted_;
        std::error_code error;
        // The error_code overload gives (uintmax_t)-1 for a missing file, which never equals size.
        return std::filesystem::file_size(store_.Partial_Path(u"Shared", name), error) == size;
    }

    void Put(const std::u16string& name, const std::string& bytes)
    {
        // Writes straight into the store's file path, as though the file had been uploaded
        // earlier.
        std::ofstream(store_.File_Path(u"Shared", name), std::ios::binary) << bytes;
    }

    TqFile_Store store_;
    size_t interrupted_ = 0;
    std::unique_ptr<Login_Client> login_;
};

TEST_F(Large_File_Test, DownloadSendsTheWholeFileWithItsChecksumAndTime)
{
    const std::string bytes = Noise(1500000, 1);
    Put(u"big.bin", bytes);
    const Download_Answer answer = Download(Head(Large_File_Download, u"big.bin"));
    ASSERT_EQ(answer.word, Large_File_Follows);
    EXPECT_EQ(answer.total, int64_t(bytes.size()));
    EXPECT_EQ(answer.offset, 0);
    EXPECT_EQ(answer.checksum, Checksum_Of(bytes));
    EXPECT_NEAR(answer.time, File_Time_UTC(store_.File_Path(u"Shared", u"big.bin")), 1e-9);
    EXPECT_TRUE(answer.bytes == bytes);
}

TEST_F(Large_File_Test, CurrentCopyIsAnsweredWithoutBytes)
{
    const std::string bytes = Noise(5000, 2);
    Put(u"current.bin", bytes);
    // Equal size, checksum and time make the copy current. Flipping one checksum bit makes the
    // server send the file again.
    TqLarge_File_Head head = Head(Large_File_Download, u"current.bin");
    head.Size = int64_t(bytes.size());
    head.Checksum = Checksum_Of(bytes);
    head.Time = File_Time_UTC(store_.File_Path(u"Shared", u"current.bin"));
    EXPECT_EQ(Download(head).word, Large_File_Current);
    // The same size and time with other bytes is not current.
    head.Checksum ^= 1;
    EXPECT_EQ(Download(head).word, Large_File_Follows);
}

TEST_F(Large_File_Test, PartialDownloadContinuesOnlyWhenWrittenAfterTheFileChanged)
{
    const std::string bytes = Noise(100000, 3);
    Put(u"resume.bin", bytes);
    const double file_time = File_Time_UTC(store_.File_Path(u"Shared", u"resume.bin"));
    TqLarge_File_Head head = Head(Large_File_Download, u"resume.bin");
    // The client holds 40000 bytes written one second (1/86400 of a day) after the file's time, so
    // sending resumes at 40000 with the whole file's checksum. A time one hour earlier (1/24)
    // restarts at 0.
    head.Size = 40000;
    head.Offset = 40000;
    head.Time = file_time + 1.0 / 86400;
    const Download_Answer resumed = Download(head);
    ASSERT_EQ(resumed.word, Large_File_Follows);
    EXPECT_EQ(resumed.offset, 40000);
    EXPECT_TRUE(resumed.bytes == bytes.substr(40000));
    EXPECT_EQ(resumed.checksum, Checksum_Of(bytes));

    head.Time = file_time - 1.0 / 24;
    EXPECT_EQ(Download(head).offset, 0);
}

TEST_F(Large_File_Test, UploadIsVerifiedAndReplacesTheFileKeepingThePreviousVersion)
{
    Put(u"report.pdf", "the old report");
    const std::string bytes = Noise(700000, 4);
    // One day before now. The stored file must take this time within 1e-6, while the old content
    // moves to the folder's other path.
    const double time = Now_UTC() - 1;
    int64_t offset = -1;
    EXPECT_EQ(Upload(u"report.pdf", bytes, Checksum_Of(bytes), time, &offset), Large_File_Stored);
    EXPECT_EQ(offset, 0);
    EXPECT_TRUE(Read_File(store_.File_Path(u"Shared", u"report.pdf")) == bytes);
    EXPECT_NEAR(File_Time_UTC(store_.File_Path(u"Shared", u"report.pdf")), time, 1e-6);
    EXPECT_EQ(Read_File(store_.Folder_Path(u"Shared", true) / "report.pdf"), "the old report");
    EXPECT_FALSE(std::filesystem::exists(store_.Partial_Path(u"Shared", u"report.pdf")));
}

TEST_F(Large_File_Test, InterruptedUploadOfTheSameSourceContinuesWhereItStopped)
{
    const std::string bytes = Noise(900000, 5);
    const double time = Now_UTC() - 2;
    int64_t offset = -1;
    // The upload stops after 300000 bytes, so no file is stored yet. The partial must hold those
    // 300000 bytes, and the next upload resumes from there.
    Upload(u"video.mp4", bytes, Checksum_Of(bytes), time, &offset, 300000);
    EXPECT_EQ(offset, 0);
    EXPECT_FALSE(std::filesystem::exists(store_.File_Path(u"Shared", u"video.mp4")));
    // The server stores what arrived once it notices the client went away.
    ASSERT_TRUE(Partial_Holds(u"video.mp4", 300000));
    EXPECT_EQ(Upload(u"video.mp4", bytes, Checksum_Of(bytes), time, &offset), Large_File_Stored);
    EXPECT_EQ(offset, 300000);
    EXPECT_TRUE(Read_File(store_.File_Path(u"Shared", u"video.mp4")) == bytes);

    // Another source under the same name starts again from the first byte.
    const std::string other = Noise(900000, 6);
    Upload(u"video.mp4", other, Checksum_Of(other), time, &offset, 100000);
    ASSERT_TRUE(Partial_Holds(u"video.mp4", 100000));
    // Sent with a time one day later than the partial's, this upload is answered with offset 0 and
    // is stored whole.
    EXPECT_EQ(Upload(u"video.mp4", other, Checksum_Of(other), time + 1, &offset), Large_File_Stored);
    EXPECT_EQ(offset, 0);
}

TEST_F(Large_File_Test, UploadWithAWrongChecksumChangesNothing)
{
    Put(u"keep.txt", "keep me");
    const std::string bytes = Noise(10000, 7);
    // XOR with 0x0101 changes the checksum, so the upload is refused. The old file stays, no
    // partial is left, and the log names the mismatch.
    EXPECT_EQ(Upload(u"keep.txt", bytes, uint16_t(Checksum_Of(bytes) ^ 0x0101), Now_UTC()), Large_File_Refused);
    EXPECT_EQ(Read_File(store_.File_Path(u"Shared", u"keep.txt")), "keep me");
    EXPECT_FALSE(std::filesystem::exists(store_.Partial_Path(u"Shared", u"keep.txt")));
    EXPECT_TRUE(Log_Has("checksum does not match"));
}

TEST_F(Large_File_Test, MissingFileAndUnknownOperationAreRefused)
{
    EXPECT_EQ(Download(Head(Large_File_Download, u"absent.bin")).word, Large_File_Refused);
    Wire_Client wire(Port());
    // Operation 7 is neither a download nor an upload, and the server answers with refusal.
    wire.Send(Build_Large_File_Frame(Head(7, u"absent.bin")));
    EXPECT_EQ(wire.Read(4), Large_File_Refused);
}

TEST_F(Large_File_Test, SupervisorsFolderTakesUploadsOnlyFromSetup)
{
    const std::string bytes = Noise(1000, 8);
    // In the supervisor's folder, the uploads folder stores the file and the updates folder
    // refuses it. The refusal may come as the first word or after the bytes, so the loop reads the
    // bytes' answer when asked to send.
    for (const auto& [folder, expected] : std::vector<std::pair<std::u16string, std::string_view>>{
             {std::u16string(Uploads_Folder), Large_File_Stored},
             {std::u16string(App_Updates_Folder), Large_File_Refused}}) {
        TqLarge_File_Head head = Head(Large_File_Upload, u"from-a-customer.txt");
        head.DB_Folder = u"ORV Supervisor";
        head.Folder = folder;
        head.Size = int64_t(bytes.size());
        head.Checksum = Checksum_Of(bytes);
        head.Time = Now_UTC();
        Wire_Client wire(Port());
        wire.Send(Build_Large_File_Frame(head));
        std::string word = wire.Read(4);
        if (word == Large_File_Send) {
            wire.Read(8);
            wire.Send(bytes);
            word = wire.Read(4);
        }
        EXPECT_EQ(word, expected) << std::string(folder.begin(), folder.end());
    }
}

}  // namespace
