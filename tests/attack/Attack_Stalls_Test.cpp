// Stalls: one address opening connection after connection, a frame trickled in a few bytes at a
// time (its payload, or any frame head, the first one included), and a folder flooded with
// requests while its database is held. Each is cut short at once
// or answered at once, and the genuine requests beside them go on.

#include "attack/Attack_Fixture.h"

#include "client/Built_In_Identity.h"
#include "client/Login_Exchange.h"
#include "platform/Date_Time.h"
#include "server/storage/TqData_Folder.h"
#include "server/storage/TqSql_Database.h"
#include "server/wire/TqLarge_File_Handler.h"

namespace {

const std::u16string Supervisor(Supervisor_DB_Folder);

class Attack_Stalls_Test : public Attack_Test {
protected:
    // A request that writes to E2E Folder, sealed with its key.
    std::string Write_Request()
    {
        Request_Writer request(u"e2e-writer");
        request.Request(u"Delete", u"ORV_Application Updates Shortcuts", u"N");
        request.Text("PsKey", u"nothing");
        request.End_Request();
        return Build_Request_Frame(E2e_Folder, request.Sealed(Key_Of(E2e_Folder)));
    }
};

TEST_F(Attack_Stalls_Test, OneAddressHoldsOnlyItsShareOfConnections)
{
    Restart_With({{"server", "max_connections_per_address", "3"}});
    std::vector<std::unique_ptr<Wire_Client>> held;
    for (int i = 0; i < 3; ++i)
        held.push_back(std::make_unique<Wire_Client>(Port(), "127.0.0.2"));
    Wire_Client one_more(Port(), "127.0.0.2");
    EXPECT_TRUE(one_more.Closed_By_Peer());
    EXPECT_TRUE(Log_Has("connection refused: 127.0.0.2 holds 3 connections"));
    Expect_Catalog_Works();
}

TEST_F(Attack_Stalls_Test, AFrameTrickledInIsCutOff)
{
    Restart_With({{"server", "request_seconds", "1"}, {"server", "min_bytes_per_second", "1000"}});
    // Never silent for a second, yet far below a thousand bytes a second.
    std::string head(Request_Magic);
    Put_Value(head, uint32_t(100000));
    head += Wire_Folder(u"ORV Supervisor");
    Put_Value(head, uint16_t(0));
    Wire_Client trickle(Port());
    trickle.Send(head);
    bool closed = false;
    for (int turn = 0; turn < 50 && !closed; ++turn) {
        trickle.Send(std::string(50, 'x'));
        closed = trickle.Closed_By_Peer(std::chrono::milliseconds(200));
    }
    EXPECT_TRUE(closed);
    EXPECT_TRUE(Log_Has("seconds (at least 2000 due)"));
    Expect_Catalog_Works();
}

TEST_F(Attack_Stalls_Test, AFolderWithAFullQueueRefusesMoreAtOnce)
{
    Restart_With({{"server", "folder_queue", "1"}});
    // The folder's database is busy elsewhere: its first write waits, and fills the queue.
    TqSql_Database lock;
    ASSERT_TRUE(lock.Open(TqData_Folder(Data()).Database_Path(E2e_Folder).string()));
    ASSERT_TRUE(lock.Exec("BEGIN EXCLUSIVE"));
    Wire_Client first(Port()), second(Port());
    first.Send(Write_Request());
    second.Send(Write_Request());
    // One of them waits its turn; the other is answered at once with the refusal.
    std::string answered;
    for (int turn = 0; turn < 100 && answered.empty(); ++turn)
        for (Wire_Client* wire : {&first, &second})
            if (answered.empty() && wire->Read(4, std::chrono::milliseconds(25)) == Request_Magic)
                answered = wire == &first ? "first" : "second";
    EXPECT_FALSE(answered.empty());
    EXPECT_TRUE(Log_Has("the folder has too many requests waiting"));
    Expect_Catalog_Works();
    lock.Exec("ROLLBACK");
    Wire_Client& waiting = answered == "first" ? second : first;
    EXPECT_EQ(waiting.Read(4, std::chrono::seconds(10)), Request_Magic);
}

TEST_F(Attack_Stalls_Test, EveryFrameHeadIsDueWithinTheRequestTime)
{
    Restart_With({{"server", "request_seconds", "1"}});
    Login_Client genuine(Port(), Support_Folder, Key_Of(Support_Folder), u"kvmRemote_0101_10:00:00");
    ASSERT_TRUE(genuine.Accepted());
    TqLarge_File_Head names{Large_File_Upload, Supervisor, 5, 0, 0, 0, 0, 0, 0,
                            std::u16string(255, u'u'), std::u16string(255, u'f'), std::u16string(255, u'n')};
    const struct {
        const char* what;
        bool logged_in;
        std::string frame;
    } cases[] = {
        {"a login exchange past its first 77 bytes", false,
         Build_Login_Exchange(Support_Folder, Key_Of(Support_Folder), u"kvmRemote_0101_10:00:01", Now_UTC())},
        {"a large-file head with three long names", false, Build_Large_File_Frame(names)},
        {"a message head after a login", true, Build_Message_From_Client(u"kvmControl_Alpha", "hello")},
    };
    for (const auto& c : cases) {
        std::unique_ptr<Login_Client> login;
        std::unique_ptr<Wire_Client> raw;
        Wire_Client* wire = nullptr;
        if (c.logged_in) {
            login = std::make_unique<Login_Client>(Port(), Support_Folder, Key_Of(Support_Folder),
                                                   u"kvmRemote_0101_10:00:02");
            ASSERT_TRUE(login->Accepted()) << c.what;
            wire = &login->Wire();
        } else {
            raw = std::make_unique<Wire_Client>(Port());
            wire = raw.get();
        }
        // Never silent for the request time, and the first 77 bytes come at once.
        size_t sent = c.logged_in ? 0 : 77;
        wire->Send(std::string_view(c.frame).substr(0, sent));
        bool closed = false;
        for (int turn = 0; turn < 40 && !closed && sent + 1 < c.frame.size(); ++turn) {
            wire->Send(std::string_view(c.frame).substr(sent++, 1));
            closed = wire->Closed_By_Peer(std::chrono::milliseconds(200));
        }
        EXPECT_TRUE(closed) << c.what;
    }
    EXPECT_TRUE(Log_Has("a frame not complete within its deadline"));
    // The genuine login beside them lives on and still has its answers.
    ASSERT_TRUE(genuine.Wire().Send(Keep_Alive_Question));
    EXPECT_EQ(genuine.Wire().Read(4), Keep_Alive_Answer);
    Expect_Catalog_Works();
}

}  // namespace
