#pragma once
// A messaging login in memory: what the code sent, to whom, and a way to hand it messages.

#include "app/remote/Tkvm_Channel.h"

#include <string>
#include <vector>

struct Sent_Message {
    std::u16string To;
    uint8_t Type = 0;
    std::string Payload;
};

class Fake_Channel : public Tkvm_Channel {
public:
    // Logins and log-outs ("<logged out>") of every fake channel, for tests that let the code create its own.
    explicit Fake_Channel(std::vector<std::u16string>* logins = nullptr) : logins_(logins) {}

    bool Log_In(const std::u16string&, const std::u16string& user, const std::string& server) override
    {
        if (logins_)
            logins_->push_back(user);
        login_server = server;
        return login_result;
    }
    void Log_Out() override
    {
        if (logins_)
            logins_->push_back(u"<logged out>");
    }
    void Send(const std::u16string& to, uint8_t type, std::string_view payload) override
    {
        sent.push_back({to, type, std::string(payload)});
    }
    std::string Server_Address() const override { return "127.0.0.9"; }
    void Deliver(uint8_t type, std::string_view payload)
    {
        if (On_Message)
            On_Message(type, payload);
    }

    std::vector<Sent_Message> sent;
    std::string login_server;
    bool login_result = true;

private:
    std::vector<std::u16string>* logins_;
};
