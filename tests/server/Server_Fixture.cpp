/*
 * Builds the server each test talks to. A template data folder is made once per test program and
 * copied into the fixture's temporary folder, and the server log is pointed into that copy. Start
 * then runs an in-process TqServer on loopback, with its event loop on a thread of its own, until
 * Stop or the destructor shuts it down. Run_Raw_Batch sends one sealed request frame and reads
 * back a sealed answer. Login_Client performs its login exchange in its constructor, then sends
 * and reads message frames on the same connection.
 */
#include "server/Server_Fixture.h"

#include "client/Built_In_Identity.h"
#include "platform/Date_Time.h"
#include "server/storage/Server_Schema.h"
#include "server/TqServer_Log.h"
#include "support/Wait_Until.h"

#include <atomic>
#include <fstream>
#include <sstream>

namespace {

// The data folder every test starts from, made once per test program: databases are made with
// synced commits, which would cost each test far more than a copy.
const std::filesystem::path& Template_Data_Folder()
{
    // Static, so the template stays on disk for the whole test program and every fixture copies
    // from the same folder.
    static Temp_Folder folder;
    static const std::filesystem::path path = [] {
        TqData_Folder data(folder.Path() / "data");
        std::string problem;
        // EXPECT rather than ASSERT: a gtest ASSERT can only be used in a function returning void,
        // and this lambda returns the path.
        EXPECT_TRUE(data.Init(problem)) << problem;
        EXPECT_TRUE(data.Add_Folder(Test_Folder, problem)) << problem;
        EXPECT_TRUE(data.Add_Folder(Other_Folder, problem)) << problem;
        EXPECT_TRUE(data.Add_Server_Folder(Test_Folder, u"Shared", problem)) << problem;
        return data.Root();
    }();
    return path;
}

}  // namespace

Server_Test::Server_Test()
{
    Server_Schema();
    // Each test gets its own copy, so ini edits and saved records made by one test never reach
    // another; the destination must not exist yet, which holds for a fresh temporary folder.
    std::filesystem::copy(Template_Data_Folder(), temp_.Path() / "data", std::filesystem::copy_options::recursive);
    data_ = std::make_unique<TqData_Folder>(temp_.Path() / "data");
    TqServer_Log::Instance().Set_Echo(false);
    // The log goes into the copy's own logs folder, which is where Log reads it back.
    TqServer_Log::Instance().Open_File((data_->Logs_Folder() / "orv-server.log").string());
}

Server_Test::~Server_Test()
{
    Stop();
    TqServer_Log::Instance().Close_File();
}

void Server_Test::Start(const std::function<void(TqServer_Settings&)>& adjust)
{
    // A second call keeps the running server and ignores the new adjustments.
    if (server_)
        return;
    TqServer_Settings settings;
    settings.Listen = {"127.0.0.1"};
    // Port 0 lets the system choose a free port; the chosen one is read back from the first
    // endpoint once the server has started.
    settings.Ports = {0};
    settings.Sync_Full = false;
    // These tests speak the frames themselves, without TLS.
    settings.Plain_Folders = {u"*"};
    if (adjust)
        adjust(settings);
    server_ = std::make_unique<TqServer>(*data_, settings);
    std::string problem;
    // A failed ASSERT here returns from Start only: port_ stays 0 and no loop thread is started,
    // while gtest records the test as failed.
    ASSERT_TRUE(server_->Start(problem)) << problem;
    port_ = server_->Endpoints().at(0).port();
    // Stop relies on Shutdown making Run return on this thread, since it joins the thread right
    // after.
    loop_ = std::thread([this] { server_->Run(); });
}

void Server_Test::Stop()
{
    // Lets the destructor call Stop after a test has already stopped the server itself.
    if (!server_)
        return;
    server_->Shutdown();
    loop_.join();
    server_.reset();
}

std::string Server_Test::Log() const
{
    // The whole file is read again on every call, so Log_Has can poll it until a line written late
    // shows up.
    std::ifstream in(data_->Logs_Folder() / "orv-server.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Server_Test::Log_Has(const std::string& text) const
{
    return Wait_Until([&] { return Log().find(text) != std::string::npos; });
}

void Server_Test::Set_Policy(const std::string& key, const std::string& value)
{
    TqIni_File ini;
    ini.Load(data_->Ini_Path().string());
    if (key == "suspend")
        ini.Add("policy", key, value);
    else
        ini.Set("policy", key, value);
    ASSERT_TRUE(ini.Save(data_->Ini_Path().string()));
}

bool Server_Test::Run_Batch(Request_Writer& request, Answer_Reader& answer, const std::u16string& folder,
                            const std::u16string& key)
{
    // An empty key means the folder's own session key; passing a key lets a test seal a batch with
    // another folder's key.
    return Run_Raw_Batch(port_, request, answer, folder, key.empty() ? Key(folder) : key);
}

bool Run_Raw_Batch(uint16_t port, Request_Writer& request, Answer_Reader& answer, const std::u16string& folder,
                   const std::u16string& used)
{
    Wire_Client wire(port);
    // The answer frame is the 4-byte request magic, a 4-byte payload size, then the sealed
    // payload; a short read of any part gives false.
    if (!wire.Send(Build_Request_Frame(folder, request.Sealed(used))))
        return false;
    if (wire.Read(4) != Request_Magic)
        return false;
    const std::string size = wire.Read(4);
    if (size.size() != 4)
        return false;
    const std::string payload = wire.Read(Get_Value<uint32_t>(reinterpret_cast<const uint8_t*>(size.data())));
    // An answer that carries an Error still returns true here; callers check answer.Error
    // themselves.
    return answer.Read_Sealed(payload, used);
}

Login_Client::Login_Client(uint16_t port, const std::u16string& folder, const std::u16string& key,
                           const std::u16string& user, Extended clock_offset_days, const char* from_address)
    : wire_(port, from_address), key_(key)
{
    // Each login carries a stamp of its own, as a client's clock gives it: the server declines the
    // same login bytes twice as a replay. (The stamp counts in tenths of a microday.)
    static std::atomic<int> logins{0};
    // Now_UTC counts days, so each login adds 1e-7 day, about 8.6 ms: the third login of the
    // program gets +3e-7. A clock_offset_days of 2.0/24 moves the stamp two hours ahead to test
    // the clock tolerance.
    const double stamp = Now_UTC() + double(clock_offset_days) + 1e-7 * ++logins;
    wire_.Send(Build_Login_Exchange(folder, key, user, stamp));
    // The 6-byte answer word; only an accepted login is followed by the server's clock as an
    // 8-byte double.
    answer_ = wire_.Read(6);
    if (Accepted()) {
        const std::string time = wire_.Read(8);
        if (time.size() == 8)
            server_time_ = Get_Value<double>(reinterpret_cast<const uint8_t*>(time.data()));
    }
}

bool Login_Client::Send_Message(const std::u16string& to, std::string_view content, uint8_t type)
{
    return wire_.Send(Build_Message_From_Client(to, Seal_Message(content, type, key_)));
}

bool Login_Client::Receive_Message(std::string& content, uint8_t& type, std::chrono::milliseconds timeout)
{
    for (;;) {
        const std::string word = wire_.Read(4, timeout);
        // Keep-alive answers can arrive between messages; they are skipped, not treated as
        // failures.
        if (word == Keep_Alive_Answer)
            continue;
        if (word != Message_Magic)
            return false;
        // A 2-byte payload length followed by a 2-byte checksum of the payload.
        const std::string head = wire_.Read(4, timeout);
        if (head.size() != 4)
            return false;
        const auto* bytes = reinterpret_cast<const uint8_t*>(head.data());
        const std::string payload = wire_.Read(Get_Value<uint16_t>(bytes), timeout);
        if (Wire_Checksum(payload.data(), payload.size()) != Get_Value<uint16_t>(bytes + 2))
            return false;
        return Open_Message(payload, key_, content, type);
    }
}
