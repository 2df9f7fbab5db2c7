#pragma once
// The messaging channel of a server client, owned or borrowed.

#include "app/remote/Tkvm_Channel.h"
#include "client/TqDB_Client.h"

#include <memory>

class Tkvm_Client_Channel : public Tkvm_Channel {
public:
    // A client of its own (a session's VideoStream).
    Tkvm_Client_Channel();
    // The window's support connection, which stays the window's.
    explicit Tkvm_Client_Channel(TqDB_Client& client);
    ~Tkvm_Client_Channel() override;

    bool Log_In(const std::u16string& profile, const std::u16string& user, const std::string& server) override;
    void Log_Out() override;
    void Send(const std::u16string& to, uint8_t type, std::string_view payload) override;
    std::string Server_Address() const override;

    TqDB_Client& Client() { return client_; }

private:
    void Hear();

    std::unique_ptr<TqDB_Client> owned_;
    TqDB_Client& client_;
};
