#pragma once
// A logged-in connection as the login registry and the message relay see it: who it is, where it
// logged in from, which folders it may message, and how to reach it.

#include "server/relay/TqKeyed_Cipher.h"
#include "server/relay/TqSend_Allowance.h"

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

struct TqLogin_Identity {
    std::u16string Folder;
    std::u16string User;
    std::u16string Session_Key;
    // The peer's address, as connections report it.
    std::string Peer;
    // The folders that relay among themselves (TqAccess_Rules::Relay_Scope); empty for the
    // supervisor's folder, which relays nothing.
    std::u16string Scope;
    // Logged in to an agents' folder.
    bool Agent = false;
    // In a scope with an agents' folder, where the others may message only agents.
    bool Scope_Has_Agents = false;
    // What it may send: as a customer, and as an agent, a session's frames or a peer in a scope
    // without agents.
    TqRelay_Limit Customer_Limit = Default_Customer_Limit;
    TqRelay_Limit Session_Limit = Default_Session_Limit;
};

class TqLogin_Member {
public:
    explicit TqLogin_Member(TqLogin_Identity identity);
    virtual ~TqLogin_Member() = default;

    const std::u16string& Folder() const { return identity_.Folder; }
    const std::u16string& User() const { return identity_.User; }
    const std::u16string& Session_Key() const { return identity_.Session_Key; }
    const TqLogin_Identity& Identity() const { return identity_; }
    // The session key's cipher; on the network thread only.
    TqKeyed_Cipher& Cipher() { return cipher_; }

    // Whether a message from this member may reach that one.
    bool May_Message(const TqLogin_Member& recipient) const;

    // The agents this login sent a hello record to since it logged in: only they may send it
    // session controls and input. Safe from any thread.
    void Note_Greeted(std::u16string_view agent);
    bool Greeted(std::u16string_view agent) const;
    // The agents' session logins that an agent's session start to this login named: only they
    // take the frames of this login's sessions. Safe from any thread.
    void Note_Session(std::u16string_view agent_session);
    bool Named_Session(std::u16string_view agent_session) const;

    // What the member may still send, as a customer or with the session limit; on the network
    // thread only. Dropped messages are logged at most once a second (Due_Drop_Log).
    TqSend_Allowance& Allowance(bool session) { return session ? session_allowance_ : customer_allowance_; }
    bool Due_Drop_Log(double now_seconds);

    // Queues a complete frame for the member's connection; never blocks.
    virtual void Deliver(std::shared_ptr<const std::string> frame) = 0;
    // Ends the member's connection (logged with the reason); from the network thread.
    virtual void Disconnect(const std::string& reason) = 0;

private:
    TqLogin_Identity identity_;
    TqKeyed_Cipher cipher_;
    mutable std::mutex greeted_lock_;
    // Lower-case names.
    std::set<std::u16string, std::less<>> greeted_;
    std::set<std::u16string, std::less<>> sessions_;
    TqSend_Allowance customer_allowance_, session_allowance_;
    double drop_logged_at_ = -1;
};
