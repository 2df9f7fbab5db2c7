/*
 * Adapts a TqDB_Client to Tkvm_Channel, either owning a fresh client or borrowing one. Both
 * constructors install Hear's handler, which passes each message's stream bytes to On_Message as a
 * view valid only during that call. The destructor removes the handler and logs out only a client
 * it owns.
 */
#include "app/remote/Tkvm_Client_Channel.h"

// owned_ is declared before client_, so it already exists when client_ binds to it.
Tkvm_Client_Channel::Tkvm_Client_Channel() : owned_(std::make_unique<TqDB_Client>()), client_(*owned_)
{
    // A session's own login sends the frames, whose chunks go out in bursts.
    owned_->rt_Send_At_Once = true;
    Hear();
}

Tkvm_Client_Channel::Tkvm_Client_Channel(TqDB_Client& client) : client_(client) { Hear(); }

Tkvm_Client_Channel::~Tkvm_Client_Channel()
{
    // The handler is cleared first so that a borrowed client, which outlives this object, never
    // calls into it.
    client_.New_Message = nullptr;
    if (owned_)
        client_.LogOUT();
}

void Tkvm_Client_Channel::Hear()
{
    client_.New_Message = [this](uint8_t type, TqMemoryStream& source) {
        if (On_Message)
            On_Message(type,
                       std::string_view(reinterpret_cast<const char*>(source.Memory()), size_t(source.GetSize())));
    };
}

bool Tkvm_Client_Channel::Log_In(const std::u16string& profile, const std::u16string& user, const std::string& server)
{
    return client_.LogIN(profile, user, server);
}

void Tkvm_Client_Channel::Log_Out() { client_.LogOUT(); }

void Tkvm_Client_Channel::Send(const std::u16string& to, uint8_t type, std::string_view payload)
{
    client_.SendMessage(to, type, payload.data(), int32_t(payload.size()));
}

std::string Tkvm_Client_Channel::Server_Address() const { return client_.IP_Address(); }
