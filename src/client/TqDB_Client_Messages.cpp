// Messages to other users over the login connection.

#include "client/TqDB_Client.h"

#include "client/TqDB_Client_Rcv_Messages_Thread.h"

#include <algorithm>

namespace {

constexpr size_t Max_Recipient = 50;

}  // namespace

void TqDB_Client::SendMessage(const std::u16string& ToUser, uint8_t MsgType, const void* Content, int32_t SizeinBytes)
{
    try {
        if (!Messenger_Thread) {
            // A client without a login connection of its own speaks through the default client.
            TqDB_Client* fallback = Default_Client();
            if (fallback && fallback != this)
                fallback->SendMessage(ToUser, MsgType, Content, SizeinBytes);
            return;
        }
        TqDB_Client_Rcv_Messages_Thread& thread = *Messenger_Thread;
        if (!thread.Connected() || !Content || SizeinBytes < 1 ||
            SizeinBytes > TqDB_Client_Rcv_Messages_Thread::Max_Content || ToUser.empty())
            return;
        TqMemoryStream payload;
        payload.Write(Content, uint32_t(SizeinBytes));
        payload.Write_Byte(MsgType);
        // A payload too short for the cipher travels plain; both ends leave it so.
        payload.Encode(SappKey);
        const std::u16string recipient = ToUser.substr(0, Max_Recipient);
        TqMemoryStream frame;
        frame.Write("MSG!", 4);
        frame.Write_Byte(uint8_t(recipient.size()));
        frame.Write_WideText(recipient, uint32_t(recipient.size()), 0);
        frame.Write_Value<uint16_t>(uint16_t(payload.Size()));
        frame.Write_Value<uint16_t>(payload.Calc_CRC_Word(-1, -1));
        frame.Write(payload.Memory(), uint32_t(payload.Size()));
        if (thread.Send_Block(frame.Memory(), int32_t(frame.Size())) && thread.Connected())
            thread.LastComm = rt_Clock->Now_UTC();
    } catch (...) {
    }
}

void TqDB_Client::SendMessageAnsiText(const std::u16string& ToUser, uint8_t MsgType, const std::string& Text)
{
    SendMessage(ToUser, MsgType, Text.data(), int32_t(std::min<size_t>(Text.size(), INT32_MAX)));
}
