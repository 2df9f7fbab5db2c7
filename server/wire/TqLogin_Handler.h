#pragma once
// A login connection ("LOG!"): the login exchange, then, once accepted, keep-alive words, messages
// to relay and the logout word for as long as the client stays. The connection is registered under
// its user name while it lives, with the relay scope the rules gave it at login; on shutdown its
// user gets a type-1 "Server_Shutdown" message.

#include "server/relay/TqLogin_Member.h"
#include "server/wire/TqConnection_Handler.h"

#include <memory>
#include <string>

class TqHosted_Folder;
struct TqServer_Policy;
class TqServer_Connection;

class TqLogin_Handler : public TqConnection_Handler {
public:
    explicit TqLogin_Handler(TqServer_Connection& connection);
    ~TqLogin_Handler() override;

    size_t Consume(const uint8_t* data, size_t size) override;
    void On_Close() override;
    void On_Shutdown() override;

private:
    size_t Read_Exchange(const uint8_t* data, size_t size);
    size_t Read_Word(const uint8_t* data, size_t size);
    size_t Read_Message(const uint8_t* data, size_t size);
    void Accept(TqHosted_Folder& folder, const std::u16string& user, const TqServer_Policy& policy);

    std::shared_ptr<TqLogin_Member> member_;
    uint64_t registry_id_ = 0;
    bool logged_out_ = false;
};
