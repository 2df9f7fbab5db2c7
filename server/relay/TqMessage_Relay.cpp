#include "server/relay/TqMessage_Relay.h"

#include "net/Cipher_Bytes.h"
#include "server/relay/TqLogin_Registry.h"
#include "server/wire/Wire_Frames.h"

#include <map>

TqMessage_Relay::TqMessage_Relay(TqLogin_Registry& registry) : registry_(registry) {}

TqRelay_Result TqMessage_Relay::Relay(const TqLogin_Member& sender, std::u16string_view to_user,
                                      std::string_view payload, uint16_t checksum, size_t& delivered)
{
    delivered = 0;
    if (payload.empty() || payload.size() > Max_Message_Payload)
        return TqRelay_Result::Bad_Size;
    if (Wire_Checksum(payload.data(), payload.size()) != checksum)
        return TqRelay_Result::Bad_Checksum;
    const auto recipients = registry_.Connections_Of(to_user);
    if (recipients.empty())
        return TqRelay_Result::Nobody;
    // One frame per key: recipients of one folder share it.
    std::map<std::u16string, std::shared_ptr<const std::string>> frames;
    std::string plain;
    for (const auto& recipient : recipients) {
        auto& frame = frames[recipient->Session_Key()];
        if (!frame) {
            if (recipient->Session_Key() == sender.Session_Key()) {
                // The sender's bytes and checksum go on unchanged.
                frame = std::make_shared<const std::string>(Build_Message_To_Client(payload, checksum));
            } else {
                if (plain.empty()) {
                    plain.assign(payload);
                    Cipher_Bytes(plain.data(), plain.size(), sender.Session_Key(), false);
                }
                std::string sealed = plain;
                Cipher_Bytes(sealed.data(), sealed.size(), recipient->Session_Key(), true);
                frame = std::make_shared<const std::string>(Build_Message_To_Client(sealed));
            }
        }
        recipient->Deliver(frame);
        ++delivered;
    }
    return TqRelay_Result::Delivered;
}
