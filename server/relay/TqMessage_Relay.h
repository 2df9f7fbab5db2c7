#pragma once
// The message relay: a message sent to a login name goes to every connection logged in under that
// name, in any folder. A recipient whose session key differs from the sender's gets the payload
// re-enciphered with its own key; a message to nobody is dropped.

#include "server/relay/TqLogin_Member.h"

#include <cstdint>
#include <string_view>

class TqLogin_Registry;

enum class TqRelay_Result : uint8_t { Delivered, Nobody, Bad_Checksum, Bad_Size };

class TqMessage_Relay {
public:
    explicit TqMessage_Relay(TqLogin_Registry& registry);

    // Payload and checksum as the sender's frame carried them. Delivered counts the recipients.
    TqRelay_Result Relay(const TqLogin_Member& sender, std::u16string_view to_user, std::string_view payload,
                         uint16_t checksum, size_t& delivered);

private:
    TqLogin_Registry& registry_;
};
