#include "server/wire/TqLogin_Handler.h"

#include "platform/Date_Time.h"
#include "platform/Unicode.h"
#include "server/policy/Login_Decision.h"
#include "server/storage/TqHosted_Folder.h"
#include "server/TqServer.h"
#include "server/wire/TqServer_Connection.h"
#include "server/TqServer_Log.h"
#include "server/wire/Wire_Frames.h"

#include <cstring>

namespace {

// Type of the system's own messages to a user ("Terminate", "Server_Restart", "Server_Shutdown").
constexpr uint8_t System_Message_Type = 1;
constexpr std::string_view Shutdown_Text = "Server_Shutdown";
// "MSG!", the name length, then after the name the payload size and checksum.
constexpr size_t Message_Fixed_Bytes = 4 + 1 + 2 + 2;

class Login_Member : public TqLogin_Member {
public:
    Login_Member(std::u16string folder, std::u16string user, std::u16string key,
                 std::weak_ptr<TqServer_Connection> connection)
        : folder_(std::move(folder)), user_(std::move(user)), key_(std::move(key)), connection_(std::move(connection))
    {
    }
    const std::u16string& Folder() const override { return folder_; }
    const std::u16string& User() const override { return user_; }
    const std::u16string& Session_Key() const override { return key_; }
    void Deliver(std::shared_ptr<const std::string> frame) override
    {
        if (auto connection = connection_.lock())
            connection->Send(std::move(frame));
    }

private:
    std::u16string folder_, user_, key_;
    std::weak_ptr<TqServer_Connection> connection_;
};

std::string Who(const TqLogin_Member& member)
{
    return "\"" + Wide_To_Utf8(member.User()) + "\" in \"" + Wide_To_Utf8(member.Folder()) + "\"";
}

}  // namespace

TqLogin_Handler::TqLogin_Handler(TqServer_Connection& connection) : TqConnection_Handler(connection) {}

TqLogin_Handler::~TqLogin_Handler() = default;

size_t TqLogin_Handler::Consume(const uint8_t* data, size_t size)
{
    return member_ ? Read_Word(data, size) : Read_Exchange(data, size);
}

size_t TqLogin_Handler::Read_Exchange(const uint8_t* data, size_t size)
{
    if (size < Login_Size)
        return 0;
    TqServer& server = connection_.Server();
    TqLogin_Request login;
    Parse_Login_Folder_Part(data + 4, login);
    TqHosted_Folder* folder = server.Folder(login.Folder);
    TqLogin_Facts facts;
    facts.Folder_Known = folder != nullptr;
    facts.Server_Now_UTC = Now_UTC();
    if (folder) {
        Parse_Login_User_Part(data + Login_Word.size() + Login_Head_Bytes, folder->Key(), login);
        facts.Already_Connected = server.Registry().Is_Connected(folder->Name(), login.User);
    }
    const TqLogin_Verdict verdict = Decide_Login(login, facts, server.Policy().Current());
    const std::string who = "\"" + Wide_To_Utf8(login.User) + "\" in \"" + Wide_To_Utf8(login.Folder) + "\" from " +
                            connection_.Peer();
    switch (verdict.Answer) {
    case TqLogin_Answer::Accepted:
        Accept(*folder, login.User);
        break;
    case TqLogin_Answer::Suspended:
        Server_Log("login declined for " + who + ": " + verdict.Reason);
        connection_.Send_Then_Close(std::make_shared<const std::string>(Login_Suspended));
        break;
    case TqLogin_Answer::Already_Connected:
        Server_Log("login declined for " + who + ": " + verdict.Reason);
        connection_.Send_Then_Close(std::make_shared<const std::string>(Login_Already_Connected));
        break;
    case TqLogin_Answer::Silence:
        connection_.Close("login not answered for " + who + ": " + verdict.Reason);
        break;
    }
    return Login_Size;
}

void TqLogin_Handler::Accept(TqHosted_Folder& folder, const std::u16string& user)
{
    TqServer& server = connection_.Server();
    member_ = std::make_shared<Login_Member>(folder.Name(), user, folder.Key(), connection_.weak_from_this());
    registry_id_ = server.Registry().Add(member_);
    std::string answer(Login_Accepted);
    Put_Value(answer, double(Now_UTC()));
    connection_.Send(std::make_shared<const std::string>(std::move(answer)));
    connection_.Set_Timeout(server.Settings().Idle_Seconds);
    Server_Log("login " + Who(*member_) + " from " + connection_.Peer());
}

size_t TqLogin_Handler::Read_Word(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const std::string_view word(reinterpret_cast<const char*>(data), 4);
    if (word == Keep_Alive_Question) {
        connection_.Send(std::make_shared<const std::string>(Keep_Alive_Answer));
        return 4;
    }
    if (word == Message_Magic)
        return Read_Message(data, size);
    if (word == Logout_Word) {
        Server_Log("logout " + Who(*member_));
        logged_out_ = true;
        connection_.Close();
        return 4;
    }
    // Any other traffic counts as a sign of life; only unknown words are garbage.
    if (word == Keep_Alive_Answer)
        return 4;
    connection_.Close("garbage on the login connection of " + Who(*member_));
    return size;
}

size_t TqLogin_Handler::Read_Message(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    const size_t name_units = data[4];
    if (name_units == 0 || name_units > Max_Login_Name) {
        connection_.Close("message frame with a recipient name of " + std::to_string(name_units) + " characters");
        return size;
    }
    const size_t head = Message_Fixed_Bytes + 2 * name_units;
    if (size < head)
        return 0;
    const uint16_t payload_size = Get_Value<uint16_t>(data + 5 + 2 * name_units);
    const uint16_t checksum = Get_Value<uint16_t>(data + 7 + 2 * name_units);
    if (payload_size == 0 || payload_size > Max_Message_Payload) {
        connection_.Close("message of " + std::to_string(payload_size) + " bytes from " + Who(*member_));
        return size;
    }
    if (size < head + payload_size)
        return 0;
    std::u16string to(name_units, u'\0');
    std::memcpy(to.data(), data + 5, 2 * name_units);
    const std::string_view payload(reinterpret_cast<const char*>(data + head), payload_size);
    TqServer& server = connection_.Server();
    size_t delivered = 0;
    const TqRelay_Result result = server.Relay().Relay(*member_, to, payload, checksum, delivered);
    if (result == TqRelay_Result::Bad_Checksum)
        Server_Log("message with a wrong checksum from " + Who(*member_) + " dropped");
    server.Relayed_Messages += delivered;
    return head + payload_size;
}

void TqLogin_Handler::On_Close()
{
    if (!member_)
        return;
    if (!logged_out_)
        Server_Log("disconnected " + Who(*member_));
    connection_.Server().Registry().Remove(registry_id_);
    registry_id_ = 0;
}

void TqLogin_Handler::On_Shutdown()
{
    if (!member_)
        return connection_.Close();
    const std::string payload = Seal_Message(Shutdown_Text, System_Message_Type, member_->Session_Key());
    connection_.Send_Then_Close(std::make_shared<const std::string>(Build_Message_To_Client(payload)));
}
