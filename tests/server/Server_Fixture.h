#pragma once
// A server for tests: a fresh data folder in a temporary folder with the supervisor's folder and
// the folders "Test Folder" and "Other Folder", served in this process on 127.0.0.1 with a port
// chosen at run time, its network loop on a thread. The server stops when the fixture goes away.
//
// Helpers speak the protocol with raw frames: a request batch, a login connection with messages.

#include "server/Answer_Reader.h"
#include "server/Request_Writer.h"
#include "server/TqServer.h"
#include "server/Wire_Client.h"
#include "server/wire/Wire_Frames.h"
#include "support/Temp_Folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

inline const std::u16string Test_Folder = u"Test Folder";
inline const std::u16string Other_Folder = u"Other Folder";

class Server_Test : public ::testing::Test {
protected:
    Server_Test();
    ~Server_Test() override;

    // Starts the server (once); settings may be adjusted first.
    void Start(const std::function<void(TqServer_Settings&)>& adjust = {});
    void Stop();

    uint16_t Port() const { return port_; }
    TqData_Folder& Data() { return *data_; }
    TqServer& Server() { return *server_; }
    std::u16string Key(const std::u16string& folder) const { return data_->Session_Key(folder); }
    // The server's log so far.
    std::string Log() const;
    // Whether the log holds the text, waiting a little: lines are written as connections close.
    bool Log_Has(const std::string& text) const;
    // Changes server.ini's policy as the administrator would.
    void Set_Policy(const std::string& key, const std::string& value);

    // Sends a batch to a folder under a key and reads the answer; false when no answer frame came.
    bool Run_Batch(Request_Writer& request, Answer_Reader& answer, const std::u16string& folder = Test_Folder,
                   const std::u16string& key = {});

    Temp_Folder temp_;

private:
    std::unique_ptr<TqData_Folder> data_;
    std::unique_ptr<TqServer> server_;
    std::thread loop_;
    uint16_t port_ = 0;
};

// Sends a batch to a server's folder under a key and reads the answer; false when no answer frame came.
bool Run_Raw_Batch(uint16_t port, Request_Writer& request, Answer_Reader& answer, const std::u16string& folder,
                   const std::u16string& key);

// A login connection driven by hand.
class Login_Client {
public:
    // From another loopback address (127.0.0.2, ...) when given.
    Login_Client(uint16_t port, const std::u16string& folder, const std::u16string& key, const std::u16string& user,
                 Extended clock_offset_days = 0, const char* from_address = nullptr);

    // The server's answer word ("ORV_OK", "Suspnd", "AlrCon"), or empty when it closed unanswered.
    const std::string& Answer() const { return answer_; }
    bool Accepted() const { return answer_ == Login_Accepted; }
    double Server_Time() const { return server_time_; }

    bool Send_Message(const std::u16string& to, std::string_view content, uint8_t type);
    // The next message for this user, deciphered with its key; false when none came in time.
    bool Receive_Message(std::string& content, uint8_t& type,
                         std::chrono::milliseconds timeout = std::chrono::seconds(5));
    Wire_Client& Wire() { return wire_; }
    const std::u16string& Key() const { return key_; }

private:
    Wire_Client wire_;
    std::u16string key_;
    std::string answer_;
    double server_time_ = 0;
};
