// Files: LoadFile and FilesList in a batch, and large files in "SHF!" frames with resume and checks.

#include "client/Client_Fixture.h"

#include "data/TqTable.h"
#include "net/File_CRC_Word.h"
#include "net/TqMemoryStream.h"
#include "platform/Date_Time.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Unicode.h"
#include "support/Test_Bytes.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// Returns the raw in-memory bytes of a value in native byte order, which is how the peer's answers
// are built; Bytes(int64_t(10)) gives 8 bytes.
template <class T>
std::string Bytes(const T& value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// Checksums the content through a memory stream; the upload test checks that this matches the
// checksum the client puts in its frame.
uint16_t Checksum_Of(const std::string& content)
{
    TqMemoryStream stream;
    stream.Write(content.data(), uint32_t(content.size()));
    return stream.Calc_CRC_Word(-1, -1);
}

class Files_Test : public Client_Test {
protected:
    // Each file path is built under the cache folder for server folder "Shared"; temp is the
    // download's partial file next to the target.
    Files_Test()
    {
        Connect_By_Assignment(*client);
        client->Reset();
        cache = client->Get_DB_FN(u"Shared", u"");
        target = cache + u"movie.bin";
        temp = target + u".Temp";
    }

    // Answers a download with "OK#9", the file's facts, and its bytes from the frame's offset;
    // `cut` sends only that many bytes and closes.
    void Serve_Download(const std::string& file, double time, int64_t cut = -1, uint16_t checksum_xor = 0)
    {
        // The offset is clamped to the file size, so a resume at or past the end sends no bytes.
        // The facts are "OK#9", then an 8-byte size, an 8-byte offset, a 2-byte checksum and an
        // 8-byte time, 30 bytes in all. A checksum_xor of 0x0101 flips one bit in each checksum
        // byte.
        peer.On_Huge([=](Peer_Link& link, const Peer_Huge& huge) {
            const int64_t total = int64_t(file.size());
            const int64_t offset = std::min(huge.Offset, total);
            const uint16_t checksum = Checksum_Of(file) ^ checksum_xor;
            link.Send("OK#9" + Bytes(total) + Bytes(offset) + Bytes(checksum) + Bytes(time));
            std::string rest = file.substr(size_t(offset));
            // A cut smaller than the rest stops the transfer early, which simulates an interrupted
            // download.
            if (cut >= 0)
                rest.resize(std::min(rest.size(), size_t(cut)));
            link.Send(rest);
        });
    }

    std::u16string cache;
    std::u16string target;
    std::u16string temp;
    // Half a day past the encoded date; the time values are in days, as the 13.0 / 24 used below
    // shows.
    const double file_time = Encode_Date(2024, 5, 17) + 0.5;
};

TEST_F(Files_Test, Load_File_Sends_The_Local_Copy_Facts_Only_When_It_Qualifies)
{
    // Only movie.bin qualifies: big.bin is too large, and absent.bin has no copy. The one
    // VerifySize is therefore 10, the length of "local copy".
    Write_File(target, "local copy");
    ASSERT_TRUE(Set_File_Write_Time_UTC(target, file_time));
    client->LoadFile(u"Shared", u"movie.bin");
    const std::u16string big = folder.File("big.bin");
    { std::ofstream(Os_Path(big)); }
    std::filesystem::resize_file(std::filesystem::path(Os_Path(big)), 250000000);
    client->LoadFile(u"Shared", u"big.bin", big);
    client->LoadFile(u"Shared", u"absent.bin");
    ASSERT_TRUE(client->Execute());

    // All three loads go out in one batch request.
    Peer_Request request = peer.Requests().at(0);
    EXPECT_EQ(request.Document.Texts("PsKey"), (std::vector<std::u16string>{u"movie.bin", u"big.bin", u"absent.bin"}));
    EXPECT_EQ(request.Document.Texts("Folder"), (std::vector<std::u16string>{u"Shared", u"Shared", u"Shared"}));
    EXPECT_TRUE(request.Document.Find("onTable").empty());
    std::vector<const Peer_Element*> sizes = request.Document.Find("VerifySize");
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0]->Bytes, Bytes(uint32_t(10)));
    std::vector<const Peer_Element*> times = request.Document.Find("VerifyUpdateUTC");
    ASSERT_EQ(times.size(), 1u);
    double sent_time = 0;
    // The time travels as the 8 raw bytes of a double.
    std::memcpy(&sent_time, times[0]->Bytes.data(), 8);
    EXPECT_NEAR(sent_time, file_time, 1e-8);
    std::vector<const Peer_Element*> checksums = request.Document.Find("VerifyCRC");
    ASSERT_EQ(checksums.size(), 1u);
    EXPECT_EQ(checksums[0]->Bytes, Bytes(File_CRC_Word(target)));
}

TEST_F(Files_Test, A_File_In_The_Answer_Lands_In_The_Cache_With_The_Server_Time)
{
    peer.On_Request([this](Peer_Link& link, const Peer_Request& request) {
        const double time = file_time;
        // The answers are matched to the batch by Index; only the first answer carries a server
        // time.
        link.Send(Response_Frame(Build_Document([&](TqXML_Processor& w) {
            w.Open_Element("Request");
            w.Add_Element("Index", u"0");
            w.Add_Element("Command", u"LoadFile");
            w.Push_Buffer("VerifyUpdateUTC", &time, 8);
            w.Push_Buffer("Data", "fresh content", 13);
            w.Close_Element("");
            w.Open_Element("Request");
            w.Add_Element("Index", u"1");
            w.Add_Element("Command", u"LoadFile");
            w.Push_Buffer("Data", "elsewhere", 9);
            w.Close_Element("");
        }), request.Key));
    });
    Write_File(target, "stale");
    const std::u16string elsewhere = folder.File("out/sub/renamed.txt");
    client->LoadFile(u"Shared", u"movie.bin");
    client->LoadFile(u"Shared", u"other.bin", elsewhere);
    ASSERT_TRUE(client->Execute());
    EXPECT_EQ(Read_File(target), "fresh content");
    EXPECT_EQ(Read_File(elsewhere), "elsewhere");
    // The write time is compared in local time, allowing one second (1/86400 of a day).
    EXPECT_NEAR(File_Info(target).Write_Time, Local_From_UTC(file_time), 1.0 / 86400);
    EXPECT_FALSE(File_Exists(target + u".Part"));
}

TEST_F(Files_Test, A_File_That_Cannot_Be_Written_Fails_The_Batch_And_Keeps_The_Old_Copy)
{
    peer.On_Request([](Peer_Link& link, const Peer_Request& request) {
        link.Send(Response_Frame(Build_Document([&](TqXML_Processor& w) {
            w.Open_Element("Request");
            w.Add_Element("Index", u"0");
            w.Add_Element("Command", u"LoadFile");
            w.Push_Buffer("Data", "new", 3);
            w.Close_Element("");
        }), request.Key));
    });
    // A folder stands where the file should go.
    const std::u16string blocked = folder.File("blocked");
    // An inner folder makes "blocked" a non-empty directory, so the file cannot be written there.
    std::filesystem::create_directories(std::filesystem::path(Os_Path(blocked + u"/inner")));
    client->LoadFile(u"Shared", u"x.bin", blocked);
    EXPECT_FALSE(client->Execute());
    EXPECT_EQ(Errors(), std::vector<std::u16string>{u"DB ERROR: Failed to write file to disk (" + blocked + u")"});
    EXPECT_TRUE(Folder_Exists(blocked + u"/inner"));
    EXPECT_FALSE(File_Exists(blocked + u".Part"));
}

TEST_F(Files_Test, Files_List_Names_The_Deleted_Sub_Folder)
{
    // The list is pre-filled to show that FilesList clears it before Execute.
    std::unique_ptr<TqTable> list = Create_Table(u"ORV_FilesList_Header");
    list->SetField(u"File Name", 0, u"old");
    client->FilesList(list.get(), u"Uploaded from Setup", u"*.zip", true);
    EXPECT_TRUE(list->GetField(u"File Name", 0).empty());
    ASSERT_TRUE(client->Execute());
    Peer_Request request = peer.Requests().at(0);
    EXPECT_EQ(request.Commands(), std::vector<std::u16string>{u"FilesList"});
    EXPECT_EQ(request.Document.Texts("onTable"), std::vector<std::u16string>{u"ORV_FilesList_Header"});
    EXPECT_EQ(request.Document.Texts("PsKey"), std::vector<std::u16string>{u"*.zip"});
    // The true argument reaches the server as the folder's Storage_Attrib "D".
    EXPECT_EQ(request.Document.Argument("Folder", "Storage_Attrib"), u"D");
}

TEST_F(Files_Test, A_Current_Copy_Is_Answered_Without_Bytes)
{
    Write_File(target, "current");
    ASSERT_TRUE(Set_File_Write_Time_UTC(target, file_time));
    // "OK#0" means the local copy is current. The frame reports Size 7, the length of "current",
    // and the checksum of that local file.
    peer.On_Huge([](Peer_Link& link, const Peer_Huge&) { link.Send("OK#0"); });
    EXPECT_TRUE(client->Exposed_LoadHugeFile(u"Shared", u"movie.bin"));
    std::vector<Peer_Huge> frames = peer.Huge_Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].Operation, 1);
    EXPECT_EQ(frames[0].Folder, "Test DB");
    EXPECT_EQ(frames[0].Size, 7);
    EXPECT_EQ(frames[0].Offset, 0);
    EXPECT_EQ(frames[0].Checksum, File_CRC_Word(target));
    EXPECT_NEAR(frames[0].Time, file_time, 1e-8);
    EXPECT_EQ(frames[0].User, u"tester");
    EXPECT_EQ(frames[0].Server_Folder, u"Shared");
    EXPECT_EQ(frames[0].File_Name, u"movie.bin");
    EXPECT_EQ(Read_File(target), "current");
}

TEST_F(Files_Test, An_Interrupted_Download_Resumes_From_Its_Temporary_File)
{
    const std::string file = Noise(300000, 7);
    // The first attempt stops after 100,000 of 300,000 bytes. The second frame then asks from
    // offset 100,000, reports the temporary file's size and sends checksum 0.
    Serve_Download(file, file_time, 100000);
    EXPECT_FALSE(client->Exposed_LoadHugeFile(u"Shared", u"movie.bin"));
    EXPECT_EQ(Read_File(temp), file.substr(0, 100000));
    EXPECT_FALSE(File_Exists(target));

    Serve_Download(file, file_time);
    lines.clear();
    EXPECT_TRUE(client->Exposed_LoadHugeFile(u"Shared", u"movie.bin"));
    std::vector<Peer_Huge> frames = peer.Huge_Frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].Offset, 0);
    EXPECT_EQ(frames[1].Offset, 100000);
    EXPECT_EQ(frames[1].Size, 100000);
    EXPECT_EQ(frames[1].Checksum, 0);
    EXPECT_EQ(Read_File(target), file);
    EXPECT_FALSE(File_Exists(temp));
    EXPECT_NEAR(File_Info(target).Write_Time, Local_From_UTC(file_time), 1.0 / 86400);
    EXPECT_TRUE(Errors().empty());
    // On success the last status line is the operation-time line.
    EXPECT_EQ(lines.back().Note.rfind(u"Operation Time  ", 0), 0u);
}

TEST_F(Files_Test, A_Temporary_File_Older_Than_Half_A_Day_Starts_Again)
{
    Write_File(temp, Noise(5000, 7));
    // The temporary file is 13 hours old, over half a day, so the frame reports its 5000 bytes but
    // asks from offset 0.
    ASSERT_TRUE(Set_File_Write_Time_UTC(temp, Now_UTC() - 13.0 / 24));
    const std::string file = Noise(9000, 7);
    Serve_Download(file, file_time);
    EXPECT_TRUE(client->Exposed_LoadHugeFile(u"Shared", u"movie.bin"));
    EXPECT_EQ(peer.Huge_Frames().at(0).Offset, 0);
    EXPECT_EQ(peer.Huge_Frames().at(0).Size, 5000);
    EXPECT_EQ(Read_File(target), file);
}

TEST_F(Files_Test, A_Checksum_Mismatch_Leaves_No_Temporary_File_And_The_Old_Copy)
{
    Write_File(target, "x");  // too small to count as a copy
    // 70,000 bytes arrive with a checksum that is deliberately wrong.
    Serve_Download(Noise(70000, 7), file_time, -1, 0x0101);
    EXPECT_FALSE(client->Exposed_LoadHugeFile(u"Shared", u"movie.bin"));
    EXPECT_FALSE(File_Exists(temp));
    EXPECT_EQ(Read_File(target), "x");
    EXPECT_EQ(Errors(), std::vector<std::u16string>{u"DB ERROR: Receiving Response from server"});
}

TEST_F(Files_Test, Download_Answers_Out_Of_Range_Are_Refused)
{
    struct Case {
        const char* Name;
        std::string Answer;
    };
    const double good_time = file_time;
    const uint16_t checksum = 0;
    // Each answer is refused. The size limit is passed by 1 byte. Offset 11 lies past size 10.
    // Offset 5 lies past what the client holds, since it asked from 0. The bare time 50.0 is
    // refused. An answer carrying only the size has its facts cut short.
    const Case cases[] = {
        {"unknown answer", "NO#1"},
        {"negative size", "OK#9" + Bytes(int64_t(-1)) + Bytes(int64_t(0)) + Bytes(checksum) + Bytes(good_time)},
        {"size too large", "OK#9" + Bytes(int64_t(34000000001)) + Bytes(int64_t(0)) + Bytes(checksum) + Bytes(good_time)},
        {"offset past the end", "OK#9" + Bytes(int64_t(10)) + Bytes(int64_t(11)) + Bytes(checksum) + Bytes(good_time)},
        {"offset past the temporary file", "OK#9" + Bytes(int64_t(10)) + Bytes(int64_t(5)) + Bytes(checksum) + Bytes(good_time)},
        {"file time too early", "OK#9" + Bytes(int64_t(10)) + Bytes(int64_t(0)) + Bytes(checksum) + Bytes(50.0)},
        {"facts cut short", "OK#9" + Bytes(int64_t(10))},
    };
    for (const Case& c : cases) {
        // The handler keeps its own copy of each case's answer.
        const std::string answer = c.Answer;
        peer.On_Huge([answer](Peer_Link& link, const Peer_Huge&) { link.Send(answer); });
        EXPECT_FALSE(client->Exposed_LoadHugeFile(u"Shared", u"movie.bin")) << c.Name;
        EXPECT_FALSE(File_Exists(target)) << c.Name;
    }
}

TEST_F(Files_Test, An_Upload_Sends_The_File_From_The_Offset_The_Server_Asks)
{
    const std::string file = Noise(400000, 7);
    const std::u16string source = folder.File("upload.bin");
    Write_File(source, file);
    // The string is shared so that the test can read what the handler received.
    auto received = std::make_shared<std::string>();
    peer.On_Huge([file, received](Peer_Link& link, const Peer_Huge& huge) {
        const int64_t offset = 1000;
        // "OK#8" with offset 1000 asks for the remaining 399,000 bytes; "OK#1" confirms only when
        // they match.
        link.Send("OK#8" + Bytes(offset));
        *received = link.Receive(size_t(huge.Size - offset), 10000);
        if (*received == file.substr(size_t(offset)))
            link.Send("OK#1");
    });
    EXPECT_TRUE(client->Exposed_SaveHugeFile(u"Uploaded from Setup", u"up:load.bin", source));
    std::vector<Peer_Huge> frames = peer.Huge_Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].Operation, 2);
    EXPECT_EQ(frames[0].Size, 400000);
    // The client's own offset is only bounded, not pinned.
    EXPECT_GE(frames[0].Offset, 0);
    EXPECT_LT(frames[0].Offset, 400000);
    EXPECT_EQ(frames[0].Checksum, Checksum_Of(file));
    // The colon in the name is sent as an underscore.
    EXPECT_EQ(frames[0].File_Name, u"up_load.bin");
    EXPECT_EQ(*received, file.substr(1000));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(Files_Test, Uploads_Of_Missing_Or_Tiny_Files_Are_Refused)
{
    const std::u16string tiny = folder.File("tiny.bin");
    Write_File(tiny, "ab");
    // A 2-byte file is refused with the same error as a missing one, and no frame is sent.
    EXPECT_FALSE(client->Exposed_SaveHugeFile(u"Shared", u"tiny.bin", tiny));
    EXPECT_FALSE(client->Exposed_SaveHugeFile(u"Shared", u"nothing.bin"));
    EXPECT_EQ(Errors(), (std::vector<std::u16string>{u"DB ERROR: Cannot save a file that does NOT Exists (tiny.bin)",
                                                      u"DB ERROR: Cannot save a file that does NOT Exists (nothing.bin)"}));
    EXPECT_TRUE(peer.Huge_Frames().empty());
}

TEST_F(Files_Test, An_Upload_Refused_By_The_Server_Fails)
{
    const std::u16string source = folder.File("upload.bin");
    Write_File(source, Noise(1000, 7));
    // Asks for an offset of 5000 from a 1000-byte file; the client fails and is no longer busy.
    peer.On_Huge([](Peer_Link& link, const Peer_Huge&) { link.Send("OK#8" + Bytes(int64_t(5000))); });
    EXPECT_FALSE(client->Exposed_SaveHugeFile(u"Shared", u"upload.bin", source));
    EXPECT_EQ(Errors(), std::vector<std::u16string>{u"DB ERROR: Waiting for server response"});
    EXPECT_FALSE(client->Busy());
}

}  // namespace
