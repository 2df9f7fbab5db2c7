/*
 * Checks a client's message and forwards it to every connection of the named user. Relay verifies
 * size and checksum, deciphers with the sender's key, charges the sender's allowance and rejects
 * forged records. It then filters each recipient by scope, greeting and session rules. The
 * greeting and session state lives in the members and in session_logins_, and grows as hellos and
 * session starts pass through. One frame is built per distinct session key and shared by the
 * recipients holding it.
 */
#include "server/relay/TqMessage_Relay.h"

#include "platform/Text.h"
#include "platform/Unicode.h"
#include "server/relay/TqLogin_Registry.h"
#include "server/wire/Wire_Frames.h"

#include <algorithm>
#include <vector>

namespace {

// Offset 1 of a control record: a short string of at most 50 characters.
constexpr size_t Sender_Offset = 1;
// This cap also bounds the session login read at offset 52, not only the sender.
constexpr size_t Max_Sender = 50;
// A session login: this, a slot digit and "_", then the stamp of its support login's name.
constexpr std::u16string_view Session_Prefix = u"RemoteS";
constexpr std::u16string_view Support_Prefix = u"kvmRemote_";

// Offset 52 of a session start: the agent's session login, where the frames go.
constexpr size_t Session_Offset = 52;

// The short string of at most 50 characters at offset; false when the record ends inside it.
bool Short_String_At(std::string_view content, size_t offset, std::u16string& text)
{
    // Example: at offset 1 with a length byte of 5, the record needs at least 7 bytes; a length
    // over 50 fails even when the bytes are there.
    if (content.size() <= offset)
        return false;
    const size_t length = uint8_t(content[offset]);
    if (length > Max_Sender || content.size() < offset + 1 + length)
        return false;
    text = From_Ansi(content.substr(offset + 1, length));
    return true;
}

}  // namespace

std::u16string Support_Login_Of(std::u16string_view user)
{
    // The stamp begins after "RemoteS", one slot digit and "_": 7 + 2 = 9. Example:
    // "RemoteS3_ab12" gives "kvmRemote_ab12", while "RemoteS0_x" and "RemoteS3_" give empty.
    const size_t stamp = Session_Prefix.size() + 2;
    if (user.size() <= stamp || !Starts_With_Text(Session_Prefix, user) || user[stamp - 1] != u'_' ||
        user[stamp - 2] < u'1' || user[stamp - 2] > u'9')
        return {};
    return std::u16string(Support_Prefix) + std::u16string(user.substr(stamp));
}

std::string Forgery_Of(const TqLogin_Member& sender, std::string_view content, uint8_t type)
{
    // Type 1 is refused from any client whatever its content; types other than control records
    // pass unchecked.
    if (type == System_Message_Type)
        return "message type 1 is the server's own";
    if (type != Control_Record_Type)
        return {};
    // A record holding only its kind byte has no sender byte at all.
    if (content.size() <= Sender_Offset)
        return "a control record without its sender";
    std::u16string named;
    if (!Short_String_At(content, Sender_Offset, named))
        return "a control record with a damaged sender";
    // The named sender must equal the sending login's user, compared without case.
    if (!Same_Text(named, sender.User()))
        return "a control record in the name of \"" + Wide_To_Utf8(named) + "\"";
    return {};
}

bool Needs_Greeting(const TqLogin_Member& sender, std::string_view content, uint8_t type)
{
    // Only an agent's messages can need a greeting. Stream commands share type 111 with the first
    // frame type, so any type 111 from an agent needs one.
    if (!sender.Identity().Agent)
        return false;
    if (type == Stream_Command_Type || (type >= First_Input_Type && type <= Last_Input_Type))
        return true;
    return type == Control_Record_Type && !content.empty() &&
           (uint8_t(content[0]) == Session_Start_Kind || uint8_t(content[0]) == Command_Kind);
}

TqMessage_Relay::TqMessage_Relay(TqLogin_Registry& registry) : registry_(registry) {}

template <typename Test>
bool TqMessage_Relay::Support_Login_Has(const TqLogin_Member& session, const Test& test)
{
    // An empty result means the member is not a session login, so nothing can satisfy the test.
    const std::u16string support = Support_Login_Of(session.User());
    if (support.empty())
        return false;
    thread_local std::vector<std::shared_ptr<TqLogin_Member>> logins;
    registry_.Connections_Of(support, logins);
    const bool found = std::any_of(logins.begin(), logins.end(), [&](const auto& login) {
        // A support login of the same name in another scope does not count.
        return login->Identity().Scope == session.Identity().Scope && test(*login);
    });
    // Cleared so the thread's buffer does not keep members alive between calls.
    logins.clear();
    return found;
}

bool TqMessage_Relay::Greeted(const TqLogin_Member& recipient, const TqLogin_Member& sender)
{
    // A customer's ordinary login must have greeted the sender itself; a session login borrows the
    // greeting of its support login.
    if (Support_Login_Of(recipient.User()).empty())
        return recipient.Greeted(sender.User());
    return Support_Login_Has(recipient, [&](const TqLogin_Member& login) { return login.Greeted(sender.User()); });
}

bool TqMessage_Relay::Agent_Takes(const TqLogin_Member& agent, const TqLogin_Member& sender, uint8_t type)
{
    // Types other than frames and clipboard text always pass this check.
    const bool frame = type >= First_Frame_Type && type <= Last_Frame_Type;
    if (!frame && type != Clipboard_Type)
        return true;
    // Clipboard text goes to an agent's own login freely; to a session's login, as frames do.
    if (type == Clipboard_Type &&
        (!session_logins_.count(Lower_Text(agent.User())) || sender.Greeted(agent.User())))
        return true;
    // Reached by frames, and by clipboard text to a named session login the sender has not
    // greeted. These pass only when the sender is a session login whose support login got a
    // session start naming this agent's login.
    return Support_Login_Has(sender, [&](const TqLogin_Member& login) { return login.Named_Session(agent.User()); });
}

TqRelay_Outcome TqMessage_Relay::Relay(TqLogin_Member& sender, std::u16string_view to_user,
                                       std::string_view payload, uint16_t checksum, double now_seconds)
{
    TqRelay_Outcome outcome;
    // An empty payload is refused here because the type is read from its last byte below.
    if (payload.empty() || payload.size() > Max_Message_Payload) {
        outcome.Result = TqRelay_Result::Bad_Size;
        return outcome;
    }
    // The checksum covers the payload as sent, so it is checked before deciphering.
    if (Wire_Checksum(payload.data(), payload.size()) != checksum) {
        outcome.Result = TqRelay_Result::Bad_Checksum;
        return outcome;
    }
    // One buffer per thread: every relayed message is deciphered here.
    thread_local std::string plain;
    plain.assign(payload);
    sender.Cipher().Decipher(plain);
    // The last deciphered byte is the message type; everything before it is the content.
    const uint8_t type = uint8_t(plain.back());
    const std::string_view content = std::string_view(plain).substr(0, plain.size() - 1);
    const TqLogin_Identity& identity = sender.Identity();
    // Frame types count as a session's frames only from a session login, one that Support_Login_Of
    // recognises.
    const bool session_frame = type >= First_Frame_Type && type <= Last_Frame_Type &&
                               !Support_Login_Of(sender.User()).empty();
    // Example: a customer in a scope with agents sending type 110 from its ordinary login uses
    // Customer_Limit, while its session login sending type 112 uses Session_Limit, as does every
    // agent.
    const bool session_limit = identity.Agent || !identity.Scope_Has_Agents || session_frame;
    // Charged with the payload's size before the forgery check, so forged and undeliverable
    // messages still spend the allowance.
    const TqSend_Verdict verdict = sender.Allowance(session_limit)
                                       .Admit(session_limit ? identity.Session_Limit : identity.Customer_Limit,
                                              payload.size(), now_seconds);
    if (verdict != TqSend_Verdict::Pass) {
        outcome.Result = verdict == TqSend_Verdict::Flood ? TqRelay_Result::Flooding : TqRelay_Result::Throttled;
        return outcome;
    }
    outcome.Reason = Forgery_Of(sender, content, type);
    if (!outcome.Reason.empty()) {
        outcome.Result = TqRelay_Result::Forged;
        return outcome;
    }
    // One frame per key: recipients of one folder share it. The buffers are the thread's own.
    thread_local std::vector<std::shared_ptr<TqLogin_Member>> recipients;
    thread_local std::vector<std::pair<const std::u16string*, std::shared_ptr<const std::string>>> frames;
    // Every connection of that name is gathered across all folders; scope is checked per recipient
    // below.
    registry_.Connections_Of(to_user, recipients);
    frames.clear();
    bool out_of_reach = false, not_greeted = false, no_session = false;
    const bool needs_greeting = Needs_Greeting(sender, content, type);
    // A customer's hello record, noted below for each agent it actually reaches.
    const bool greets = !sender.Identity().Agent && type == Control_Record_Type && !content.empty() &&
                        uint8_t(content[0]) == Hello_Kind;
    for (const auto& recipient : recipients) {
        if (!sender.May_Message(*recipient)) {
            out_of_reach = true;
            continue;
        }
        // The greeting is required only of customer recipients; agents receive each other's
        // records freely.
        if (needs_greeting && !recipient->Identity().Agent && !Greeted(*recipient, sender)) {
            not_greeted = true;
            continue;
        }
        // Only a customer's messages to an agent go through Agent_Takes.
        if (!identity.Agent && recipient->Identity().Agent && !Agent_Takes(*recipient, sender, type)) {
            no_session = true;
            continue;
        }
        // The hello is noted only for agents that passed every check, so a hello to an
        // out-of-scope agent grants nothing.
        if (greets && recipient->Identity().Agent)
            sender.Note_Greeted(recipient->User());
        // The greeted agent's session login may then drive the session's stream.
        std::u16string session;
        // content[0] is in range here because needs_greeting with type 110 requires non-empty
        // content. The named session login becomes greeted, named by this customer, and known in
        // session_logins_.
        if (needs_greeting && type == Control_Record_Type && uint8_t(content[0]) == Session_Start_Kind &&
            !recipient->Identity().Agent && Short_String_At(content, Session_Offset, session)) {
            recipient->Note_Greeted(session);
            recipient->Note_Session(session);
            session_logins_.insert(Lower_Text(session));
        }
        // Frames are matched by key text rather than by pointer, so recipients in different
        // folders with equal keys share one frame.
        auto shared = std::find_if(frames.begin(), frames.end(),
                                   [&](const auto& known) { return *known.first == recipient->Session_Key(); });
        if (shared == frames.end())
            shared = frames.emplace(frames.end(), &recipient->Session_Key(), nullptr);
        auto& frame = shared->second;
        if (!frame) {
            // A recipient with the sender's key gets the original bytes and checksum, so no
            // re-enciphering is needed.
            if (recipient->Session_Key() == sender.Session_Key()) {
                // The sender's bytes and checksum go on unchanged.
                frame = std::make_shared<const std::string>(Build_Message_To_Client(payload, checksum));
            } else {
                // Copied because the thread's plain buffer is reused and must stay deciphered for
                // the next key.
                std::string sealed = plain;
                recipient->Cipher().Encipher(sealed);
                frame = std::make_shared<const std::string>(Build_Message_To_Client(sealed));
            }
        }
        recipient->Deliver(frame);
        ++outcome.Delivered;
    }
    // Cleared so the thread's buffers hold no members or frames after the call.
    recipients.clear();
    frames.clear();
    // The reasons rank as not greeted, then no session, then out of reach. With no recipients at
    // all, the outcome stays Nobody with an empty reason.
    if (outcome.Delivered > 0) {
        outcome.Result = TqRelay_Result::Delivered;
    } else if (not_greeted) {
        outcome.Result = TqRelay_Result::Out_Of_Reach;
        outcome.Reason = "\"" + Wide_To_Utf8(to_user) + "\" has not greeted the sender";
    } else if (no_session) {
        outcome.Result = TqRelay_Result::Out_Of_Reach;
        outcome.Reason = "\"" + Wide_To_Utf8(to_user) + "\" started no session with the sender";
    } else if (out_of_reach) {
        outcome.Result = TqRelay_Result::Out_Of_Reach;
        outcome.Reason = "\"" + Wide_To_Utf8(to_user) + "\" is beyond the sender's reach";
    }
    return outcome;
}
