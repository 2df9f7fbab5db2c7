// Disk and memory exhaustion with the public key: a request that inflates to half a gigabyte, heads
// that claim far more than they send, more requests than the memory budget, uploads past a quota
// or the disk's reserve, unfinished uploads left behind, and replaced versions piling up. Each is
// refused at once or cleaned away, and the server's memory stays small.

#include "e2e/Attack_Fixture.h"

#include "client/Built_In_Identity.h"
#include "data/App_Schema.h"
#include "data/TqTable.h"
#include "net/Little_Endian.h"
#include "net/TqMemoryStream.h"
#include "platform/Date_Time.h"
#include "platform/Paths.h"
#include "server/wire/TqLarge_File_Handler.h"

#include <zlib.h>

namespace fs = std::filesystem;

namespace {

const std::u16string Supervisor(Supervisor_DB_Folder);

constexpr uint32_t Bomb_Size = 512u << 20;

// Zeros that inflate to Bomb_Size, compressed as a request payload is (with the size trailer).
std::string Compressed_Zeros()
{
    z_stream zs{};
    deflateInit(&zs, 9);
    const std::string zeros(1 << 20, '\0');
    std::string out;
    std::string chunk(1 << 16, '\0');
    for (uint32_t fed = 0; fed < Bomb_Size; fed += uint32_t(zeros.size())) {
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        zs.avail_in = uInt(zeros.size());
        const int flush = fed + zeros.size() >= Bomb_Size ? Z_FINISH : Z_NO_FLUSH;
        do {
            zs.next_out = reinterpret_cast<Bytef*>(chunk.data());
            zs.avail_out = uInt(chunk.size());
            deflate(&zs, flush);
            out.append(chunk.data(), chunk.size() - zs.avail_out);
        } while (zs.avail_out == 0);
    }
    deflateEnd(&zs);
    uint8_t trailer[8];
    Store_LE32(trailer, Bomb_Size);
    Store_LE32(trailer + 4, 0x89ABCDEF);
    return out.append(reinterpret_cast<const char*>(trailer), sizeof(trailer));
}

// A request head for the supervisor's folder claiming `size` bytes of payload.
std::string Request_Head(uint32_t size)
{
    std::string head(Request_Magic);
    Put_Value(head, size);
    head += Wire_Folder(Supervisor_DB_Folder);
    Put_Value(head, uint16_t(0));
    return head;
}

class Attack_Exhaustion_Test : public Attack_Test {};

TEST_F(Attack_Exhaustion_Test, RequestsCannotMakeTheServerHoldWhatTheyClaim)
{
    // Half a gigabyte from about half a megabyte: refused before a byte is inflated.
    TqMemoryStream bomb;
    const std::string zeros = Compressed_Zeros();
    ASSERT_LT(zeros.size(), 1u << 20);
    bomb.Write(zeros.data(), uint32_t(zeros.size()));
    bomb.Encode(Supervisor_Key);
    Wire_Client wire(Port());
    wire.Send(Build_Request_Frame(Supervisor_DB_Folder,
                                  std::string_view(reinterpret_cast<const char*>(bomb.Memory()), size_t(bomb.Size()))));
    ASSERT_EQ(wire.Read(4), Request_Magic);
    const std::string size = wire.Read(4);
    Answer_Reader answer;
    ASSERT_TRUE(answer.Read_Sealed(wire.Read(Get_Value<uint32_t>(reinterpret_cast<const uint8_t*>(size.data()))),
                                   Supervisor_Key));
    EXPECT_NE(Wide_To_Utf8(answer.Error).find("the request inflates to 536870912 bytes"), std::string::npos)
        << Wide_To_Utf8(answer.Error);

    // Heads that claim 200 MB each and send a byte: the buffers grow with what arrives. Resident memory is
    // what counts; the address space grows with each connection's thread and allocator arena anyway.
    const long before = Server_Memory_MB("VmHWM");
    std::vector<std::unique_ptr<Wire_Client>> claims;
    for (int i = 0; i < 8; ++i) {
        claims.push_back(std::make_unique<Wire_Client>(Port()));
        claims.back()->Send(Request_Head(200u << 20) + "x");
    }
    Expect_Catalog_Works();
    EXPECT_LT(Server_Memory_MB("VmHWM") - before, 100);
    EXPECT_LT(Server_Memory_MB("VmHWM"), 128);
}

TEST_F(Attack_Exhaustion_Test, RequestsPastTheMemoryBudgetAreClosedAtOnce)
{
    Restart_With({{"server", "memory_budget_mb", "12"}});
    // Together the two want more than the budget holds: one of them is closed, and what the
    // other leaves is enough for a catalog request.
    const std::string part(5u << 20, 'x');
    Wire_Client first(Port()), second(Port());
    first.Send(Request_Head(6u << 20) + part);
    second.Send(Request_Head(6u << 20) + part);
    bool first_closed = false, second_closed = false;
    for (int turn = 0; turn < 200 && !first_closed && !second_closed; ++turn) {
        first_closed = first.Closed_By_Peer(std::chrono::milliseconds(25));
        second_closed = second.Closed_By_Peer(std::chrono::milliseconds(25));
    }
    EXPECT_NE(first_closed, second_closed);
    EXPECT_TRUE(Log_Has("the memory budget for requests is spent"));
    Expect_Catalog_Works();
}

TEST_F(Attack_Exhaustion_Test, UploadsStopAtTheQuotaAndTheDisksReserve)
{
    ASSERT_TRUE(Admin({"files", "quota"}, {"ORV Supervisor", "Uploaded from Setup", "1"}));
    auto customer = Supervisor_Client();
    const auto upload = [&](const std::string& name, size_t size) {
        Write_File(temp_.Path() / name, Noise(size, 9));
        return customer->Exposed_SaveHugeFile(Uploads, Utf8_To_Wide(name), From_Os_Path((temp_.Path() / name).string()));
    };
    EXPECT_FALSE(upload("big.bin", 2u << 20));
    EXPECT_TRUE(Log_Has("the server folder's quota of 1 MB would be exceeded"));
    EXPECT_TRUE(upload("small.bin", 100000));

    Restart_With({{"files", "free_space_reserve_mb", "1073741824"}});
    EXPECT_FALSE(upload("small2.bin", 100000));
    EXPECT_TRUE(Log_Has("the server's disk is too full"));
    EXPECT_TRUE(customer->Exposed_LoadHugeFile(Uploads, u"Welcome.txt"));
}

TEST_F(Attack_Exhaustion_Test, UnfinishedUploadsExpireAndDeletedVersionsAreBounded)
{
    Admin({"files", "add"}, {"E2E Folder", "Secrets"});
    Restart_With({{"files", "deleted_versions", "2"}});
    Login_Client owner(Port(), E2e_Folder, Key_Of(E2e_Folder), u"e2e-owner");
    ASSERT_TRUE(owner.Accepted());
    // Four files, each replaced once: Deleted keeps the newest two previous versions.
    for (const std::string name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        for (const std::string version : {"first", "second"})
            ASSERT_EQ(Upload(E2e_Folder, u"Secrets", u"e2e-owner", name, version + " " + name), Large_File_Stored);
    const fs::path secrets = Data() / "folders" / "E2E Folder" / "files" / "Secrets";
    size_t kept = 0;
    for (const auto& entry : fs::directory_iterator(secrets / "Deleted"))
        kept += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(kept, 2u);

    // Two uploads stop halfway; one of them a day ago.
    for (const std::u16string name : {u"old.bin", u"new.bin"}) {
        TqLarge_File_Head head{Large_File_Upload, E2e_Folder, 1000, 0, 1, Now_UTC(), 0, 0, 0, u"e2e-owner", u"Secrets", name};
        Wire_Client wire(Port());
        wire.Send(Build_Large_File_Frame(head));
        ASSERT_EQ(wire.Read(12).substr(0, 4), Large_File_Send);
        wire.Send(std::string(500, 'x'));
    }
    const fs::path old_part = secrets / ".partial" / "old.bin", new_part = secrets / ".partial" / "new.bin";
    for (int i = 0; i < 500 && (fs::file_size(old_part) < 500 || fs::file_size(new_part) < 500); ++i)
        Run_Loop_Until([] { return false; }, 10);
    fs::last_write_time(old_part, fs::last_write_time(old_part) - std::chrono::hours(25));
    Restart_Server();
    ASSERT_TRUE(Log_Has("removed 1 expired unfinished uploads of \"E2E Folder\""));
    EXPECT_FALSE(fs::exists(old_part));
    EXPECT_TRUE(fs::exists(new_part));
}

TEST_F(Attack_Exhaustion_Test, KeepAliveFloodsHoldOneAnswerAndAReaderThatStopsIsClosed)
{
    Restart_With({{"server", "memory_budget_mb", "64"}, {"server", "max_queued_kb", "512"}});
    // With the public key: four million keep-alive words, and not one answer read.
    Login_Client flood(Port(), Supervisor, Key_Of(Supervisor), u"e2e-flood");
    ASSERT_TRUE(flood.Accepted());
    std::string words;
    for (int i = 0; i < (1 << 20); ++i)
        words += Keep_Alive_Question;
    for (int round = 0; round < 4; ++round)
        ASSERT_TRUE(flood.Wire().Send(words));
    Expect_Catalog_Works();
    Expect_Memory_Below(64);
    // One answer waited at a time, so the flood's connection was never past its cap.
    flood.Wire().Send(Logout_Word);
    EXPECT_TRUE(Log_Has("logout \"e2e-flood\""));

    // A login that stops reading what it is sent is closed once its queue passes the cap; its
    // sender goes on.
    Login_Client stuck(Port(), E2e_Folder, Key_Of(E2e_Folder), u"e2e-stuck");
    Login_Client sender(Port(), E2e_Folder, Key_Of(E2e_Folder), u"e2e-sender");
    Login_Client peer(Port(), E2e_Folder, Key_Of(E2e_Folder), u"e2e-peer");
    ASSERT_TRUE(stuck.Accepted() && sender.Accepted() && peer.Accepted());
    const std::string chunk = Noise(16000, 3);
    const auto closed = [this] { return Log().find("not reading what it is sent") != std::string::npos; };
    for (int i = 0; i < 2000 && (i % 50 != 0 || !closed()); ++i)
        ASSERT_TRUE(sender.Send_Message(u"e2e-stuck", chunk, 42));
    EXPECT_TRUE(Log_Has("not reading what it is sent"));
    ASSERT_TRUE(sender.Send_Message(u"e2e-peer", "still here", 42));
    std::string content;
    uint8_t type = 0;
    ASSERT_TRUE(peer.Receive_Message(content, type));
    EXPECT_EQ(content, "still here");
    Expect_Memory_Below(64);
}

TEST_F(Attack_Exhaustion_Test, UploadReservationsShareTheDisksHeadroomAndDropsAreCapped)
{
    // About 100 MB of headroom above the reserve, and drops of up to 80 MB.
    ASSERT_TRUE(Admin({"files", "add"}, {"ORV Supervisor", "Second Box"}));
    ASSERT_TRUE(Admin({"files", "mode"}, {"ORV Supervisor", "Second Box", "drop-box"}));
    const auto free_mb = int64_t(fs::space(Data()).available >> 20);
    Restart_With({{"files", "free_space_reserve_mb", std::to_string(free_mb - 100)},
                  {"files", "drop_box_upload_mb", "80"}});
    const auto head = [](const std::u16string& server_folder, int64_t megabytes) {
        return TqLarge_File_Head{Large_File_Upload, Supervisor, megabytes << 20, 0, 1, Now_UTC(), 0, 0, 0,
                                 u"e2e-customer", server_folder, u"big.bin"};
    };
    EXPECT_EQ(Large_File_Word(head(Uploads, 90)), Large_File_Refused);
    EXPECT_TRUE(Log_Has("the server folder takes files of up to 80 MB"));

    // A slow upload holds 70 MB of the headroom; another drop-box cannot take 70 MB more meanwhile.
    auto holder = std::make_unique<Wire_Client>(Port());
    holder->Send(Build_Large_File_Frame(head(Uploads, 70)));
    ASSERT_EQ(holder->Read(12).substr(0, 4), Large_File_Send);
    EXPECT_EQ(Large_File_Word(head(u"Second Box", 70)), Large_File_Refused);
    EXPECT_TRUE(Log_Has("the server's disk is too full"));
    Expect_Catalog_Works();
    EXPECT_EQ(Upload(Supervisor, u"Second Box", u"e2e-customer", "small.txt", "a genuine drop"),
              Large_File_Stored);

    // Once the slow upload ends, its reservation is free again.
    holder.reset();
    EXPECT_TRUE(Log_Has("interrupted: bytes kept for a later attempt"));
    Wire_Client next(Port());
    next.Send(Build_Large_File_Frame(head(u"Second Box", 70)));
    EXPECT_EQ(next.Read(4), Large_File_Send);
}

}  // namespace
