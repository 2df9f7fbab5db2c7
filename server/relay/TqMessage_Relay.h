#pragma once
// The message relay: a message sent to a login name goes to every connection logged in under that
// name that the sender may message (the same relay scope; customers reach only agents where a
// scope has them). A recipient whose session key differs from the sender's gets the payload
// re-enciphered with its own key; a message to nobody is dropped.
//
// Only the server speaks message type 1 (it closes the recipient's program), and a control
// record (type 110) names its sender at offset 1: messages of type 1 from a client, and records
// whose sender is not the sending login, are dropped as forged.
//
// A customer's consent is the hello record (kind 2) it sends an agent: session starts, commands
// (kinds 3 and 4) and input (types 114 to 116) from an agent reach a customer's login only when
// that login has greeted the agent since it logged in, and stream commands (type 111) reach a
// customer's session login ("RemoteS" + slot + "_" + stamp) only when the support login it belongs
// to ("kvmRemote_" + stamp) has. The other way, a session's frames (types 111 to 113) reach an
// agent only from the session login of a customer whose support login got a session start naming
// that agent's login; clipboard text reaches an agent's session login that way or from a customer
// that greeted it, an agent's own login from any customer.
//
// Every sender has an allowance (TqSend_Allowance): customers in a scope with agents the
// customer limit of their relay group, everyone else the session limit. What passes it is dropped
// and logged; a sender that keeps flooding is closed, never the recipient.

#include "server/relay/TqLogin_Member.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

class TqLogin_Registry;

enum class TqRelay_Result : uint8_t {
    Delivered, Nobody, Bad_Checksum, Bad_Size, Forged, Out_Of_Reach, Throttled, Flooding
};

struct TqRelay_Outcome {
    TqRelay_Result Result = TqRelay_Result::Nobody;
    // Recipients the message went to.
    size_t Delivered = 0;
    // Why it was dropped, for the log.
    std::string Reason;
};

// The system's own messages to a user ("Terminate", "Server_Restart", "Server_Shutdown").
inline constexpr uint8_t System_Message_Type = 1;
// Remote-control records, whose first byte is their kind and whose sender follows.
inline constexpr uint8_t Control_Record_Type = 110;
// The customer's hello to an agent, and the agent's records that need one.
inline constexpr uint8_t Hello_Kind = 2;
inline constexpr uint8_t Session_Start_Kind = 3;
inline constexpr uint8_t Command_Kind = 4;
inline constexpr uint8_t Stream_Command_Type = 111;
// A session's frame chunks to the agent's session login: first, middle, last.
inline constexpr uint8_t First_Frame_Type = 111;
inline constexpr uint8_t Last_Frame_Type = 113;
inline constexpr uint8_t Clipboard_Type = 116;
inline constexpr uint8_t First_Input_Type = 114;
inline constexpr uint8_t Last_Input_Type = 116;

class TqMessage_Relay {
public:
    explicit TqMessage_Relay(TqLogin_Registry& registry);

    // Payload and checksum as the sender's frame carried them, at a time in seconds of a steady
    // clock; on the network thread.
    TqRelay_Outcome Relay(TqLogin_Member& sender, std::u16string_view to_user, std::string_view payload,
                          uint16_t checksum, double now_seconds);

private:
    // Whether the recipient, or the support login its session belongs to, greeted the sender.
    bool Greeted(const TqLogin_Member& recipient, const TqLogin_Member& sender);
    // Whether a customer's message of this type may reach that agent.
    bool Agent_Takes(const TqLogin_Member& agent, const TqLogin_Member& sender, uint8_t type);
    // Whether a live support login of the sender's session, in its scope, satisfies the test.
    template <typename Test>
    bool Support_Login_Has(const TqLogin_Member& session, const Test& test);

    TqLogin_Registry& registry_;
    // The agents' session logins that session starts have named (lower case). Only agents name
    // them, so the set grows with the staff's sessions, not with what customers send.
    std::set<std::u16string, std::less<>> session_logins_;
};

// The support login a session login ("RemoteS" + slot + "_" + stamp) belongs to ("kvmRemote_" +
// stamp); empty for any other name.
std::u16string Support_Login_Of(std::u16string_view user);
// Why a deciphered message (content and type) may not come from this sender; empty when it may.
std::string Forgery_Of(const TqLogin_Member& sender, std::string_view content, uint8_t type);
// Whether a deciphered message needs the recipient's hello to the sender.
bool Needs_Greeting(const TqLogin_Member& sender, std::string_view content, uint8_t type);
