// Disk, memory and worker exhaustion with the public key: a request that inflates to half a
// gigabyte, documents whose parse would build gigabytes or take hours, heads that claim far more
// than they send, more requests than the memory budget, floods of rows into the one table the key
// may write, uploads past a quota or the disk's reserve, unfinished uploads left behind, and
// replaced versions piling up. Each is refused at once or cleaned away, the genuine flow beside it
// goes on, and the server's memory stays small.

#include "attack/Attack_Fixture.h"

#include "client/Built_In_Identity.h"
#include "data/App_Schema.h"
#include "data/TqTable.h"
#include "net/Little_Endian.h"
#include "net/TqMemoryStream.h"
#include "platform/Date_Time.h"
#include "platform/Paths.h"
#include "server/wire/TqLarge_File_Handler.h"


namespace fs = std::filesystem;

namespace {

const std::u16string Supervisor(Supervisor_DB_Folder);

constexpr uint32_t Bomb_Size = 512u << 20;

// A request head for the supervisor's folder claiming `size` bytes of payload.
std::string Request_Head(uint32_t size)
{
    std::string head(Request_Magic);
    Put_Value(head, size);
    head += Wire_Folder(Supervisor_DB_Folder);
    Put_Value(head, uint16_t(0));
    return head;
}

const std::u16string Monitor = std::u16string(Keep_Alive_Table);

// The start of a request document, up to where its hostile element's text begins.
std::string Request_Opening(const std::string& command, const std::string& table, const std::string& element)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Request>\r\n<Index>0</>\r\n<Command>" + command +
           "</>\r\n" + (table.empty() ? "" : "<onTable>" + table + "</>\r\n") + "<" + element + ">";
}

constexpr std::string_view Request_Closing = "</>\r\n</>\r\n";

TqServer_Row Module_Row(const std::u16string& name, Extended flag)
{
    TqServer_Row row(4);
    row[0].Text = name;
    row[1].Number = Now_UTC();
    row[2].Number = flag;
    row[3].Number = 1;
    return row;
}

class Attack_Exhaustion_Test : public Attack_Test {
protected:
    // A batch of one request of rows to the monitor table, under the public key; its error.
    std::u16string Write_Monitor(const std::u16string& command, const std::vector<TqServer_Row>& rows)
    {
        Request_Writer request(u"ORV_Client_App");
        request.Request(command, Monitor, u"N");
        request.Rows(Monitor, rows);
        request.End_Request();
        Answer_Reader answer;
        EXPECT_TRUE(Run_Raw_Batch(Port(), request, answer, Supervisor, Supervisor_Key));
        return answer.Error;
    }
};

TEST_F(Attack_Exhaustion_Test, ParseBombsAreRefusedWithinTheBudget)
{
    Restart_With({{"server", "memory_budget_mb", "48"}, {"requests", "max_text_kb", "64"},
                  {"requests", "max_list_lines", "1000"}});
    const long before = Server_Memory_MB("VmHWM");
    struct Bomb {
        const char* what;
        std::string opening;
        std::string repeated;
        size_t times;
        const char* problem;
    };
    const std::string select = Request_Opening("Query", "ORV_Application Updates", "Select");
    const std::string users = Request_Opening("Get Online Users List", "", "PsKey");
    const std::string key = Request_Opening("Load", "ORV_IP Signals", "PsKey");
    const Bomb bombs[] = {
        {"a field list of 16 MB of line ends", select, "\r", 16u << 20,
         "a text of the document is longer than 65536 bytes"},
        {"an online-users list of 16 MB of names", users, "a\r", 8u << 20, "a text of the document is longer than"},
        {"a key of 16 MB of entities", key, "&lt;", 4u << 20, "a text of the document is longer than"},
        {"a field list of short lines past the count", select, "a\r", 2000, "more than 1000 fields in one list"},
        {"an online-users list past the count", users, "a\r", 2000, "more than 1000 names in one list"},
    };
    for (const Bomb& bomb : bombs) {
        const std::string payload = Compressed(bomb.opening, bomb.repeated, bomb.times, Request_Closing);
        ASSERT_LT(payload.size(), 1u << 20) << bomb.what;
        std::unique_ptr<Wire_Client> attack = Send_To_Supervisor(payload);
        Expect_Catalog_Works();
        Answer_Reader answer;
        ASSERT_TRUE(Read_Answer(*attack, answer)) << bomb.what;
        EXPECT_NE(Wide_To_Utf8(answer.Error).find(bomb.problem), std::string::npos)
            << bomb.what << ": " << Wide_To_Utf8(answer.Error);
    }
    EXPECT_TRUE(Log_Has("request refused for"));
    EXPECT_LT(Server_Memory_MB("VmHWM") - before, Allowed_MB(48));
}

TEST_F(Attack_Exhaustion_Test, AFloodOfEntitiesWithinTheLimitIsReadInOnePass)
{
    // 16 MB of "&lt;" let through by the text limit: four million entities, read in one pass where
    // replacing each in place would hold a worker for hours.
    Restart_With({{"server", "memory_budget_mb", "160"}, {"requests", "max_text_kb", "16384"}});
    const long before = Server_Memory_MB("VmHWM");
    std::unique_ptr<Wire_Client> attack =
        Send_To_Supervisor(Compressed(Request_Opening("Load", "ORV_IP Signals", "PsKey"), "&lt;", 4u << 20,
                                      Request_Closing));
    Answer_Reader answer;
    ASSERT_TRUE(Read_Answer(*attack, answer));
    EXPECT_EQ(answer.Error, u"");
    ASSERT_EQ(answer.Blocks.size(), 1u);
    Expect_Catalog_Works();
    EXPECT_LT(Server_Memory_MB("VmHWM") - before, Allowed_MB(160));
}

TEST_F(Attack_Exhaustion_Test, TheMonitorTableTakesOnlyTheMonitorsSaveOfOneRow)
{
    Restart_With({{"server", "memory_budget_mb", "48"}});
    const long before = Server_Memory_MB("VmHWM");
    // Two hundred thousand identical rows, a few hundred kilobytes on the wire.
    const std::vector<TqServer_Row> flood(200000, Module_Row(u"flood", 1));
    for (const std::u16string command : {u"Append Blindly", u"Save", u"Update Selected Fields"})
        EXPECT_NE(Write_Monitor(command, flood).find(u"takes only saves of one row"), std::u16string::npos)
            << Wide_To_Utf8(command);
    Expect_Catalog_Works();
    EXPECT_LT(Server_Memory_MB("VmHWM") - before, Allowed_MB(48));

    // The monitor's own save replaces its module's row.
    EXPECT_EQ(Write_Monitor(u"Save", {Module_Row(u"DB-ST! orv-setup", 1)}), u"");
    EXPECT_EQ(Write_Monitor(u"Save", {Module_Row(u"DB-ST! orv-setup", 2)}), u"");
    Request_Writer load(u"ORV_Client_App");
    load.Request(u"Load", Monitor, u"N");
    load.Text("PsKey", u"DB-ST! orv-setup");
    load.End_Request();
    Answer_Reader answer;
    ASSERT_TRUE(Run_Raw_Batch(Port(), load, answer, Supervisor, Supervisor_Key));
    const std::vector<TqServer_Row> rows = answer.Rows(0, Monitor);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][2].Number, 2);
}

TEST_F(Attack_Exhaustion_Test, RequestsCannotMakeTheServerHoldWhatTheyClaim)
{
    // Half a gigabyte from about half a megabyte: refused before a byte is inflated.
    const std::string zeros = Compressed("", std::string(1 << 20, '\0'), Bomb_Size >> 20, "");
    ASSERT_LT(zeros.size(), 1u << 20);
    Answer_Reader answer;
    ASSERT_TRUE(Read_Answer(*Send_To_Supervisor(zeros), answer));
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
    EXPECT_LT(Server_Memory_MB("VmHWM") - before, Allowed_MB(100));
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
