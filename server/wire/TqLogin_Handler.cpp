/*
 * Handles a login connection in two phases, chosen by whether a member exists. First, one
 * Login_Size exchange is deciphered with the named folder's key and judged by Decide_Login. Its
 * facts come from the registry, the replay record and the access rules. On acceptance, a
 * Login_Member joins the registry, and the handler then reads four-byte words: keep-alive, message
 * or logout. Messages go to the server's relay, which decides delivery and throttling; the handler
 * only logs outcomes and counts deliveries. The member holds the connection weakly, so the
 * registry can deliver to it or disconnect it without keeping a closed connection alive. On_Close
 * removes the member by the id Add returned.
 */
#include "server/wire/TqLogin_Handler.h"

#include "client/Built_In_Identity.h"
#include "platform/Date_Time.h"
#include "platform/Text.h"
#include "platform/Unicode.h"
#include "server/policy/Login_Decision.h"
#include "server/storage/TqHosted_Folder.h"
#include "server/TqServer.h"
#include "server/TqServer_Log.h"
#include "server/wire/TqServer_Connection.h"
#include "server/wire/Wire_Frames.h"

#include <chrono>
#include <cstring>

namespace {

// Sealed with the member's session key and sent to each logged-in client when the server shuts
// down.
constexpr std::string_view Shutdown_Text = "Server_Shutdown";
// "MSG!", the name length, then after the name the payload size and checksum.
constexpr size_t Message_Fixed_Bytes = 4 + 1 + 2 + 2;

// The registry's view of one logged-in client. Frames sent to it, or a disconnect, are dropped
// once its connection is gone.
class Login_Member : public TqLogin_Member {
public:
    Login_Member(TqLogin_Identity identity, std::weak_ptr<TqServer_Connection> connection)
        : TqLogin_Member(std::move(identity)), connection_(std::move(connection))
    {
    }
    void Deliver(std::shared_ptr<const std::string> frame) override
    {
        if (auto connection = connection_.lock())
            connection->Send(std::move(frame));
    }
    void Disconnect(const std::string& reason) override
    {
        if (auto connection = connection_.lock())
            connection->Close(reason);
    }

private:
    std::weak_ptr<TqServer_Connection> connection_;
};

// What the registry and the rules say about a login that deciphered with the folder's key.
void Gather_Facts(TqServer& server, const TqHosted_Folder& folder, const TqServer_Policy& policy,
                  const TqLogin_Request& login, std::string_view exchange, const std::string& peer,
                  TqLogin_Facts& facts)
{
    const TqLogin_Registry& registry = server.Registry();
    // Already_Connected covers this folder alone; Connected_In_Group covers the other folders of
    // its group.
    facts.Already_Connected = registry.Is_Connected(folder.Name(), login.User);
    if (const TqAccess_Rules::Group* group = policy.Access.Group_Of(folder.Name()))
        facts.Connected_In_Group = registry.Is_Connected(group->Folders, login.User);
    // A user reserved to another folder is marked; the comparison with the folder's name ignores
    // case only as far as Same_Text does.
    const std::u16string reserved_to = policy.Access.Reserved_To(login.User);
    facts.Reserved_Elsewhere = !reserved_to.empty() && !Same_Text(reserved_to, folder.Name());
    // Only exchanges made with the key count: anyone can send garbage twice.
    // A session's name belongs to the support login it continues, at that login's address.
    const std::u16string support = Support_Login_Of(login.User);
    // A session name whose support login is not connected to this folder from the same address is
    // flagged.
    facts.Session_Without_Support =
        !support.empty() && !registry.Is_Connected_From(folder.Name(), support, peer);
    // Only the password form of the exchange is checked for replay. The raw exchange bytes and the
    // client time are handed over, and First_Time answering false marks a replay.
    if (login.Password == Login_Password_Word)
        facts.Replayed = !server.Replays().First_Time(exchange, login.Client_Time, facts.Server_Now_UTC,
                                                      policy.Clock_Tolerance_Minutes);
}

std::string Who(const TqLogin_Member& member)
{
    return "\"" + Wide_To_Utf8(member.User()) + "\" in \"" + Wide_To_Utf8(member.Folder()) + "\"";
}

}  // namespace

TqLogin_Handler::TqLogin_Handler(TqServer_Connection& connection) : TqConnection_Handler(connection) {}

TqLogin_Handler::~TqLogin_Handler() = default;

size_t TqLogin_Handler::Consume(const uint8_t* data, size_t size)
{
    // A member exists only after an accepted login, so its presence picks the phase.
    return member_ ? Read_Word(data, size) : Read_Exchange(data, size);
}

size_t TqLogin_Handler::Read_Exchange(const uint8_t* data, size_t size)
{
    // Nothing is judged until the whole exchange has arrived.
    if (size < Login_Size)
        return 0;
    TqServer& server = connection_.Server();
    TqLogin_Request login;
    // The folder part follows the four-byte word and is read in the plain, before the folder's key
    // is known.
    Parse_Login_Folder_Part(data + 4, login);
    if (connection_.Refuse_Plain(login.Folder))
        return Login_Size;
    TqHosted_Folder* folder = server.Folder(login.Folder);
    const auto policy = server.Policy().Latest();
    TqLogin_Facts facts;
    // For an unknown folder, the user part is never deciphered and no facts are gathered;
    // Decide_Login answers from Folder_Known alone.
    facts.Folder_Known = folder != nullptr;
    facts.Server_Now_UTC = Now_UTC();
    if (folder) {
        Parse_Login_User_Part(data + Login_Word.size() + Login_Head_Bytes, folder->Key(), login);
        // The exchange used for replay checks is everything after the four-byte word.
        const std::string_view exchange(reinterpret_cast<const char*>(data) + 4, Login_Size - 4);
        Gather_Facts(server, *folder, *policy, login, exchange, connection_.Peer(), facts);
    }
    const TqLogin_Verdict verdict = Decide_Login(login, facts, *policy);
    const std::string who = "\"" + Wide_To_Utf8(login.User) + "\" in \"" + Wide_To_Utf8(login.Folder) + "\" from " +
                            connection_.Peer();
    switch (verdict.Answer) {
    case TqLogin_Answer::Accepted:
        Accept(*folder, login.User, *policy);
        break;
    case TqLogin_Answer::Suspended:
        Server_Log("login declined for " + who + ": " + verdict.Reason);
        connection_.Send_Then_Close(std::make_shared<const std::string>(Login_Suspended));
        break;
    case TqLogin_Answer::Already_Connected:
        Server_Log("login declined for " + who + ": " + verdict.Reason);
        connection_.Send_Then_Close(std::make_shared<const std::string>(Login_Already_Connected));
        break;
    // Silence closes the connection without an answer and logs the reason.
    case TqLogin_Answer::Silence:
        connection_.Close("login not answered for " + who + ": " + verdict.Reason);
        break;
    }
    return Login_Size;
}

void TqLogin_Handler::Accept(TqHosted_Folder& folder, const std::u16string& user, const TqServer_Policy& policy)
{
    TqServer& server = connection_.Server();
    const TqAccess_Rules& access = policy.Access;
    TqLogin_Identity identity{folder.Name(), user, folder.Key(), connection_.Peer(), {}, false, false};
    // The supervisor's folder has no scope: its key is everyone's.
    if (!folder.Public()) {
        identity.Scope = access.Relay_Scope(folder.Name());
        identity.Agent = access.Is_Agents_Folder(folder.Name());
        identity.Scope_Has_Agents = access.Scope_Has_Agents(folder.Name());
        identity.Customer_Limit = access.Customer_Limit(folder.Name());
        identity.Session_Limit = access.Session_Limit(folder.Name());
    }
    // The member holds the connection weakly, so the registry never keeps a closed connection
    // alive.
    member_ = std::make_shared<Login_Member>(std::move(identity), connection_.weak_from_this());
    // The id is kept so that On_Close removes exactly this entry.
    registry_id_ = server.Registry().Add(member_);
    std::string answer(Login_Accepted);
    Put_Value(answer, double(Now_UTC()));
    connection_.Send(std::make_shared<const std::string>(std::move(answer)));
    // The idle limit applies only after the login succeeds.
    connection_.Set_Timeout(server.Settings().Idle_Seconds);
    Server_Log("login " + Who(*member_) + " from " + connection_.Peer());
}

size_t TqLogin_Handler::Read_Word(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const std::string_view word(reinterpret_cast<const char*>(data), 4);
    if (word == Keep_Alive_Question) {
        connection_.Send_Keep_Alive();
        return 4;
    }
    if (word == Message_Magic)
        return Read_Message(data, size);
    // logged_out_ makes On_Close skip the "disconnected" line for an orderly logout.
    if (word == Logout_Word) {
        Server_Log("logout " + Who(*member_));
        logged_out_ = true;
        connection_.Close();
        return 4;
    }
    // Any other traffic counts as a sign of life; only unknown words are garbage.
    if (word == Keep_Alive_Answer)
        return 4;
    // An unknown word closes the connection, and every byte held is taken so nothing more is
    // parsed.
    connection_.Close("garbage on the login connection of " + Who(*member_));
    return size;
}

size_t TqLogin_Handler::Read_Message(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    // The recipient name length is in UTF-16 units, two bytes each.
    const size_t name_units = data[4];
    if (name_units == 0 || name_units > Max_Login_Name) {
        connection_.Close("message frame with a recipient name of " + std::to_string(name_units) + " characters");
        return size;
    }
    // For example, a 3-unit name gives a 15-byte head: the payload size sits at byte 11, the
    // checksum at byte 13, and the payload starts at byte 15.
    const size_t head = Message_Fixed_Bytes + 2 * name_units;
    if (size < head)
        return 0;
    const uint16_t payload_size = Get_Value<uint16_t>(data + 5 + 2 * name_units);
    const uint16_t checksum = Get_Value<uint16_t>(data + 7 + 2 * name_units);
    if (payload_size == 0 || payload_size > Max_Message_Payload) {
        connection_.Close("message of " + std::to_string(payload_size) + " bytes from " + Who(*member_));
        return size;
    }
    // Returns 0 until the whole frame is there, so the name and payload are read only once.
    if (size < head + payload_size)
        return 0;
    // The recipient's name in a buffer of the thread's own: this runs for every message.
    thread_local std::u16string to;
    to.resize(name_units);
    std::memcpy(to.data(), data + 5, 2 * name_units);
    const std::string_view payload(reinterpret_cast<const char*>(data + head), payload_size);
    TqServer& server = connection_.Server();
    // Seconds on the steady clock, used by the relay's allowances so that changes to the wall
    // clock do not affect them.
    const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    const TqRelay_Outcome outcome = server.Relay().Relay(*member_, to, payload, checksum, now);
    if (outcome.Result == TqRelay_Result::Flooding) {
        connection_.Close("flooding the relay: " + Who(*member_) + " kept sending beyond its allowance");
        return size;
    }
    // Throttled drops are logged only when the member is due for a log line. The counts taken from
    // both allowances then cover every drop since the last one.
    if (outcome.Result == TqRelay_Result::Throttled && member_->Due_Drop_Log(now)) {
        const size_t dropped = member_->Allowance(false).Take_Dropped() + member_->Allowance(true).Take_Dropped();
        Server_Log(std::to_string(dropped) + " messages from " + Who(*member_) +
                   " dropped: beyond its relay allowance");
    } else if (outcome.Result == TqRelay_Result::Bad_Checksum)
        Server_Log("message with a wrong checksum from " + Who(*member_) + " dropped");
    else if (outcome.Result == TqRelay_Result::Forged || outcome.Result == TqRelay_Result::Out_Of_Reach)
        Server_Log("message from " + Who(*member_) + " to \"" + Wide_To_Utf8(to) + "\" dropped: " + outcome.Reason);
    // Delivered is added whatever the result, including zero.
    server.Relayed_Messages += outcome.Delivered;
    return head + payload_size;
}

void TqLogin_Handler::On_Close()
{
    // A connection that never logged in has nothing in the registry to remove.
    if (!member_)
        return;
    if (!logged_out_)
        Server_Log("disconnected " + Who(*member_));
    connection_.Server().Registry().Remove(registry_id_);
    registry_id_ = 0;
}

void TqLogin_Handler::On_Shutdown()
{
    // Without a login there is no session key to seal the notice with, so the connection just
    // closes.
    if (!member_)
        return connection_.Close();
    const std::string payload = Seal_Message(Shutdown_Text, System_Message_Type, member_->Session_Key());
    connection_.Send_Then_Close(std::make_shared<const std::string>(Build_Message_To_Client(payload)));
}
