#pragma once
// What every server-client test shares: the application schema with two test tables beside the
// application's own, a scripted peer on loopback, a temporary profile folder holding the profile
// "test.orvprofile" for the folder "Test DB", a fast clock, and a status sink that records lines.

#include "support/Scripted_Peer.h"
#include "client/TqDB_Client.h"
#include "support/Local_Data_Scope.h"
#include "support/Temp_Folder.h"
#include "support/Vector_File.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class TqScm;

// The schema all client tests run against, created once for the test program.
TqScm& Test_Schema();

inline constexpr std::u16string_view Items_Table = u"Test Items";      // string key, one file per key
inline constexpr std::u16string_view Numbers_Table = u"Test Numbers";  // numeric key, kept in a big file
inline const std::u16string Test_Folder = Vector_Folder;
inline const std::u16string Test_Key = Vector_Key;

struct Status_Line {
    int Purpose = 0;
    std::u16string Note;
    double Position = 0;
    std::u16string Icon;
};

class Client_Test : public ::testing::Test {
protected:
    Client_Test();
    ~Client_Test() override;

    // Connected by assignment to the peer's main port: requests go to the peer without a login.
    void Connect_By_Assignment(TqDB_Client& target);
    // Logs the client in at 127.0.0.1 with the test profile.
    bool Log_In(const std::u16string& user = u"tester");
    // Runs the message loop until the condition holds or timeout_ms passes.
    static bool Run_Loop_Until(const std::function<bool()>& condition, int timeout_ms = 5000);

    // The error lines the sink received, and whether one contains the text.
    std::vector<std::u16string> Errors() const;
    bool Error_Posted(std::u16string_view text) const;
    // Replaces the program's command line (switch tests); put back afterwards.
    static void Use_Switches(const std::u16string& switches);

    Temp_Folder folder;
    // Each test has a cache folder of its own.
    Local_Data_Scope local_data{folder.Path() / "data"};
    TqClock clock{50.0};
    Scripted_Peer peer;
    std::vector<Status_Line> lines;
    std::unique_ptr<TqDB_Client> client;
};
