#pragma once
// What every end-to-end test shares: a real orv-server program serving, on 127.0.0.1 with a port
// chosen at run time, a temporary copy of a data folder made once per test program with the
// program's own administration commands (the demo data, plus the folder "E2E Folder"). Clients
// reach it the way the setup program does: the Supervisor switch names the server, whose port is
// also the port the database servers are asked on. The connection profiles of "E2E Folder", of
// the support folder and of the agents' folder lie in the profile folder; each test has a cache
// folder of its own. The demo's maker key signs the catalog; clients trust its public key through
// the SigningKey switch.

#include "client/TqDB_Client.h"
#include "server/TqServer_Process.h"
#include "support/Temp_Folder.h"
#include "support/Test_Bytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

inline const std::u16string E2e_Folder = u"E2E Folder";
inline const std::u16string Support_Folder = u"ORV Support";
inline const std::u16string E2e_Profile = u"e2e.orvprofile";
inline const std::u16string Support_Profile = u"ORV Support.orvprofile";
// The agents' folder's profile, which only the staff hold (it is not on the server).
inline const std::u16string Agents_Profile = u"ORV Agents.orvprofile";
inline const std::u16string Uploads = u"Uploaded from Setup";
inline const std::u16string Catalog_Password = u"orv-demo";

// The status lines a client posted.
struct Status_Record {
    std::vector<std::u16string> Errors;
    std::vector<std::u16string> Notes;  // every other line
    std::function<void(double percent)> On_Progress;

    void Attach(TqDB_Client& client);
    bool Error_Has(std::u16string_view text) const;
};

class E2e_Test : public ::testing::Test {
protected:
    E2e_Test();
    ~E2e_Test() override;

    uint16_t Port() const { return port_; }
    pid_t Server_Pid() const { return server_->Pid(); }
    const std::filesystem::path& Data() const { return data_; }
    // The CA the server's certificate is from (the data folder's own), and the switch naming it.
    std::string Ca_File() const { return (data_ / "tls" / "ca.crt").string(); }
    std::string Ca_Switch() const { return "CaFile=" + Ca_File(); }
    // The demo maker's public key, as the SigningKey switch takes it.
    std::string Signing_Key() const;
    // Kills the server at once (SIGKILL), or stops it as the administrator would (SIGTERM), giving
    // the exit status; Restart serves the same data folder on the same port again.
    void Kill_Server();
    int Stop_Server();
    void Restart_Server(const std::vector<std::string>& arguments = {});
    // Serves the data folder again as a server from before TLS: no certificate, plain frames for
    // every folder.
    void Serve_Without_Tls();
    // Runs an administration command of the server program on the test's data folder (inserted
    // after the command's words); false when it failed.
    bool Admin(const std::vector<std::string>& words, const std::vector<std::string>& after_folder = {});

    // A client connected as the supervisor's own client (the setup program's main client).
    std::unique_ptr<TqDB_Client> Supervisor_Client();
    // A client logged in with a profile of the profile folder: the supervisor names the server.
    std::unique_ptr<TqDB_Client> Logged_In(const std::u16string& profile, const std::u16string& user);

    // Runs the message loop in short turns until the condition holds or timeout_ms passes.
    static bool Run_Loop_Until(const std::function<bool()>& condition, int timeout_ms = 5000);

    Temp_Folder temp_;

private:
    std::filesystem::path data_;
    std::unique_ptr<TqServer_Process> server_;
    uint16_t port_ = 0;
};
