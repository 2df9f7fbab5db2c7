// The real program under faults: killed at any moment during saves it loses nothing it acknowledged
// and keeps no half of a batch; garbage and cut frames leave it serving; SIGTERM ends it cleanly.

#include "server/Server_Fixture.h"
#include "server/TqServer_Process.h"

#include "data/App_Schema.h"
#include "platform/Text.h"
#include "support/Wait_Until.h"

#include <atomic>
#include <csignal>
#include <fstream>
#include <random>
#include <sys/wait.h>

namespace {

const std::u16string Shortcuts = std::u16string(App_Shortcuts_Table);

// Three shortcut rows under one key: a record that must never be found in part.
std::vector<TqServer_Row> Record(int key)
{
    std::vector<TqServer_Row> rows;
    for (int i = 0; i < 3; ++i) {
        TqServer_Row row(4);
        row[0].Text = u"App " + Integer_Text(key);
        row[1].Text = u"Title " + Integer_Text(i);
        row[2].Text = u"target" + Integer_Text(key * 10 + i) + u".sh";
        rows.push_back(row);
    }
    return rows;
}

bool Exchange(uint16_t port, Request_Writer& request, const std::u16string& key, Answer_Reader& answer)
{
    Wire_Client wire(port);
    if (!wire.Send(Build_Request_Frame(Test_Folder, request.Sealed(key))) || wire.Read(4) != Request_Magic)
        return false;
    const std::string size = wire.Read(4);
    if (size.size() != 4)
        return false;
    const std::string payload = wire.Read(Get_Value<uint32_t>(reinterpret_cast<const uint8_t*>(size.data())));
    return answer.Read_Sealed(payload, key) && answer.Error.empty();
}

bool Save(uint16_t port, const std::u16string& key, int record)
{
    Request_Writer request;
    request.Request(u"Save", Shortcuts, u"N");
    request.Rows(Shortcuts, Record(record));
    request.End_Request();
    Answer_Reader answer;
    return Exchange(port, request, key, answer);
}

// The rows stored under a record's key, or -1 when the server did not answer.
int Stored_Rows(uint16_t port, const std::u16string& key, int record)
{
    Request_Writer request;
    request.Request(u"Load", Shortcuts, u"N");
    request.Text("PsKey", u"App " + Integer_Text(record));
    request.End_Request();
    Answer_Reader answer;
    if (!Exchange(port, request, key, answer))
        return -1;
    const auto rows = answer.Rows(0, Shortcuts);
    return rows == Record(record) ? 3 : int(rows.size()) == 0 ? 0 : -2;
}

class Fault_Test : public Server_Test {
protected:
    // The program serves the fixture's data folder, which has no certificate: plain frames it is.
    Fault_Test() { std::ofstream(Data().Ini_Path(), std::ios::app) << "\n[tls]\nplain = *\n"; }
};

TEST_F(Fault_Test, KilledDuringSavesTheServerLosesNothingItAcknowledged)
{
    ASSERT_TRUE(std::filesystem::exists(TqServer_Process::Program())) << TqServer_Process::Program();
    const std::u16string key = Key(Test_Folder);
    std::mt19937 random(7);
    int next = 0;
    for (int round = 0; round < 3; ++round) {
        TqServer_Process server(Data().Root());
        ASSERT_TRUE(server.Running());
        std::atomic<int> acknowledged{-1};
        std::atomic<int> attempted{-1};
        std::atomic<bool> refused{false};
        std::thread saver([&] {
            for (int record = next;; ++record) {
                attempted = record;
                if (!Save(server.Port(), key, record)) {
                    refused = true;
                    return;
                }
                acknowledged = record;
            }
        });
        // Kill it at a moment chosen at random, after it has answered some saves.
        const bool answering = Wait_Until([&] { return acknowledged >= next + 5 || refused; }) && !refused;
        if (answering)
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        server.Stop(SIGKILL);
        saver.join();
        ASSERT_TRUE(answering) << "round " << round << ": the server acknowledged only up to record "
                               << acknowledged << " of " << next << ".." << next + 5;

        TqServer_Process again(Data().Root());
        ASSERT_TRUE(again.Running());
        for (int record = next; record <= acknowledged; ++record)
            ASSERT_EQ(Stored_Rows(again.Port(), key, record), 3) << "acknowledged record " << record;
        // The save in flight happened completely or not at all.
        const int in_flight = Stored_Rows(again.Port(), key, attempted);
        EXPECT_TRUE(in_flight == 3 || in_flight == 0) << in_flight;
        next = attempted + 1;
    }
}

TEST_F(Fault_Test, GarbageAndCutFramesLeaveTheProgramServingAndSigtermEndsItCleanly)
{
    TqServer_Process server(Data().Root());
    ASSERT_TRUE(server.Running());
    {
        Wire_Client garbage(server.Port());
        garbage.Send(std::string(5000, '\xFF'));
        EXPECT_TRUE(garbage.Closed_By_Peer());
    }
    {
        Wire_Client cut(server.Port());
        Request_Writer request;
        request.Request(u"Save", Shortcuts, u"N");
        request.Rows(Shortcuts, Record(1));
        request.End_Request();
        const std::string frame = Build_Request_Frame(Test_Folder, request.Sealed(Key(Test_Folder)));
        cut.Send(frame.substr(0, frame.size() / 2));
    }
    Login_Client user(server.Port(), Test_Folder, Key(Test_Folder), u"still here");
    ASSERT_TRUE(user.Accepted());
    EXPECT_TRUE(Save(server.Port(), Key(Test_Folder), 2));
    EXPECT_EQ(Stored_Rows(server.Port(), Key(Test_Folder), 1), 0);

    const int status = server.Stop(SIGTERM);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::string content;
    uint8_t type = 0;
    ASSERT_TRUE(user.Receive_Message(content, type));
    EXPECT_EQ(content, "Server_Shutdown");
}

}  // namespace
