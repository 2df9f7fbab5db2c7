/*
 * Builds the shared end-to-end fixture. A global test environment, registered once, prepares the
 * process: the application object, SIGPIPE ignored, file retries without pauses, the app schema,
 * and the template data folder made with the server program's demo, folder and profile commands.
 * Each E2e_Test copies that template into its own temporary folder, starts the server on it, and
 * points the command line, profile folder and server ports at it. The destructor stops the server
 * first and then resets those process-wide settings to fixed values. Status_Record sorts a
 * client's status lines into errors and notes.
 */
#include "e2e/E2e_Fixture.h"

#include "client/Built_In_Identity.h"
#include "client/Connection_Settings.h"
#include "data/App_Schema.h"
#include "data/TqScm.h"
#include "e2e/Child_Program.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Switches.h"
#include "platform/TqApplication.h"
#include "platform/Unicode.h"
#include "server/policy/TqIni_File.h"
#include "support/Message_Pump.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Runs an administration command of the server program; a failure fails the test program's set-up.
void Prepare(const std::vector<std::string>& words)
{
    std::vector<std::string> argv{TqServer_Process::Program().string()};
    argv.insert(argv.end(), words.begin(), words.end());
    const Program_Result result = Run_Program(argv);
    // A non-zero status reports the command word and the program's error output.
    ASSERT_EQ(result.Status, 0) << words[0] << ": " << result.Error;
}

// The data folder every test starts from, made once per test program: publishing the demo
// catalog makes bundles and databases, which would cost each test far more than a copy.
const fs::path& Template_Data_Folder()
{
    // Function-local statics run the set-up once, on the first call, and keep the temporary folder
    // alive for every later copy.
    static Temp_Folder folder;
    static const fs::path path = [] {
        const fs::path data = folder.Path() / "data";
        Prepare({"demo", data.string()});
        Prepare({"folder", "add", data.string(), Wide_To_Utf8(E2e_Folder)});
        Prepare({"profile", data.string(), Wide_To_Utf8(E2e_Folder), (data / "profiles" / Wide_To_Utf8(E2e_Profile)).string()});
        // Commits need not wait for the disk in a folder that lives for one test.
        std::ifstream in(data / "server.ini");
        std::stringstream ini;
        ini << in.rdbuf();
        std::string text = ini.str();
        // Only the first "sync = full" is replaced, and 11 is its length; without it the file is
        // written back unchanged.
        const size_t sync = text.find("sync = full");
        if (sync != std::string::npos)
            text.replace(sync, 11, "sync = normal");
        Write_File(data / "server.ini", text);
        return data;
    }();
    return path;
}

class E2e_Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        Application();
        // With SIGPIPE ignored, writing to a socket the server has closed returns an error instead
        // of ending the test program.
        std::signal(SIGPIPE, SIG_IGN);
        // The pause callback ignores its duration, so retried file operations never wait; TearDown
        // clears it with nullptr.
        Set_File_Retry_Pause([](std::chrono::milliseconds) {});
        // The schema is defined once for the whole program and never freed.
        static TqScm* schema = [] {
            auto* scm = new TqScm(nullptr);
            Define_App_Schema(*scm);
            return scm;
        }();
        (void)schema;
        ASSERT_TRUE(fs::exists(TqServer_Process::Program())) << TqServer_Process::Program();
        // Making the template here puts its cost before the first test instead of inside one.
        Template_Data_Folder();
    }
    void TearDown() override
    {
        Set_File_Retry_Pause(nullptr);
    }

private:
};

const auto* const Environment = ::testing::AddGlobalTestEnvironment(new E2e_Environment);

}  // namespace

void Status_Record::Attach(TqDB_Client& client)
{
    client.rt_SB_Msg_Ptr = [this](TqTable_Statusbar_Msg_Purpose purpose, const std::u16string& note, double position,
                                  double total, const std::u16string&) {
        // Error lines go to Errors and every other purpose to Notes.
        if (purpose == qe_ErrorMsg)
            Errors.push_back(note);
        else
            Notes.push_back(note);
        // Progress is reported only for a positive total, which avoids dividing by zero; position
        // 8 of total 32 gives 25.
        if (purpose == qe_Progress_And_Note && total > 0 && On_Progress)
            On_Progress(position / total * 100);
    };
}

bool Status_Record::Error_Has(std::u16string_view text) const
{
    for (const std::u16string& error : Errors)
        if (error.find(text) != std::u16string::npos)
            return true;
    return false;
}

E2e_Test::E2e_Test()
{
    data_ = temp_.Path() / "data";
    // A fresh copy per test keeps one test's changes out of the next.
    fs::copy(Template_Data_Folder(), data_, fs::copy_options::recursive);
    setenv("XDG_DATA_HOME", (temp_.Path() / "xdg").c_str(), 1);
    Set_Profile_Folder(From_Os_Path((data_ / "profiles").string() + "/"));
    server_ = std::make_unique<TqServer_Process>(data_);
    port_ = server_->Port();
    EXPECT_TRUE(server_->Running()) << "orv-server did not start";
    // The command line names the supervisor by the chosen port, the CA file and the signing key;
    // Read_Connection_Switches then applies it, and both server ports are set to the same port.
    Set_Command_Line(u"e2e_tests Supervisor=127.0.0.1:" + Utf8_To_Wide(std::to_string(port_) + " " + Ca_Switch()) +
                     u" SigningKey=" + Utf8_To_Wide(Signing_Key()));
    Read_Connection_Switches();
    Set_Server_Ports(port_, port_);
}

E2e_Test::~E2e_Test()
{
    // The server stops before the switches and ports are reset to their defaults.
    server_.reset();
    Set_Server_Ports(5902, 80);
    Set_Profile_Folder(u"");
    Set_Command_Line(u"e2e_tests");
    Read_Connection_Switches();
}

std::string E2e_Test::Signing_Key() const
{
    std::string key = Read_File(data_ / "signing" / "orv-signing.key.pub");
    // Trailing newlines are stripped so the key can stand as a switch value.
    while (!key.empty() && key.back() == '\n')
        key.pop_back();
    return key;
}

void E2e_Test::Kill_Server()
{
    server_->Stop(SIGKILL);
}

int E2e_Test::Stop_Server()
{
    const int status = server_->Stop(SIGTERM);
    // A server that did not exit normally, for example one ended by a signal, gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void E2e_Test::Restart_Server(const std::vector<std::string>& arguments)
{
    // The old process is stopped before a new one serves the same data folder.
    server_.reset();
    // The program always opens a port of its own choosing as well; clients keep to the old one.
    std::vector<std::string> words{"--port", std::to_string(port_)};
    words.insert(words.end(), arguments.begin(), arguments.end());
    server_ = std::make_unique<TqServer_Process>(data_, words);
    ASSERT_TRUE(server_->Running()) << "orv-server did not start again";
}

void E2e_Test::Serve_Without_Tls()
{
    const std::string path = (data_ / "server.ini").string();
    TqIni_File ini;
    ASSERT_TRUE(ini.Load(path));
    // An empty certificate together with plain "*" serves every folder without TLS.
    ini.Set("tls", "certificate", "");
    ini.Set("tls", "plain", "*");
    ASSERT_TRUE(ini.Save(path));
    Restart_Server();
}

bool E2e_Test::Admin(const std::vector<std::string>& words, const std::vector<std::string>& after_folder)
{
    std::vector<std::string> argv{TqServer_Process::Program().string()};
    argv.insert(argv.end(), words.begin(), words.end());
    // The data folder goes between the command's words and the after_folder arguments.
    argv.push_back(data_.string());
    argv.insert(argv.end(), after_folder.begin(), after_folder.end());
    const Program_Result result = Run_Program(argv);
    EXPECT_EQ(result.Status, 0) << words[0] << ": " << result.Error;
    return result.Status == 0;
}

std::unique_ptr<TqDB_Client> E2e_Test::Supervisor_Client()
{
    auto client = std::make_unique<TqDB_Client>();
    client->Login_To_Supervisor_Server();
    EXPECT_TRUE(client->Connected_To_Server());
    return client;
}

std::unique_ptr<TqDB_Client> E2e_Test::Logged_In(const std::u16string& profile, const std::u16string& user)
{
    auto client = std::make_unique<TqDB_Client>();
    EXPECT_TRUE(client->LogIN(profile, user, std::string())) << Wide_To_Utf8(user);
    return client;
}

bool E2e_Test::Run_Loop_Until(const std::function<bool()>& condition, int timeout_ms)
{
    return Pump_Until(condition, timeout_ms);
}

