#pragma once
// A login on the messaging channel as the remote-control code uses it: log in, send typed messages
// to a login name, and hear the messages that arrive (on the main thread). Tkvm_Client_Channel is
// the server client's; tests put their own in its place.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class Tkvm_Channel {
public:
    virtual ~Tkvm_Channel() = default;

    // A direct login to server (empty: through the supervisor) with the connection profile.
    virtual bool Log_In(const std::u16string& profile, const std::u16string& user, const std::string& server) = 0;
    virtual void Log_Out() = 0;
    virtual void Send(const std::u16string& to, uint8_t type, std::string_view payload) = 0;
    // The address of the server this login is connected to.
    virtual std::string Server_Address() const = 0;

    std::function<void(uint8_t type, std::string_view payload)> On_Message;
};
