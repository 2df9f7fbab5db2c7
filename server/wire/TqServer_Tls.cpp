/*
 * Wraps one TLS channel for a connection: Take_In feeds socket bytes to the channel and drains
 * deciphered bytes, Encipher gathers outgoing ciphertext in output_, and Farewell shuts the
 * session down.
 */
#include "server/wire/TqServer_Tls.h"

namespace {

constexpr size_t Raw_Buffer_Size = 65536;

}  // namespace

TqServer_Tls::TqServer_Tls(std::unique_ptr<TqTls_Channel> channel)
    : channel_(std::move(channel)), raw_(Raw_Buffer_Size)
{
}

bool TqServer_Tls::Take_In(const uint8_t* data, size_t size, uint8_t* out, size_t room, size_t& got,
                           std::string& reason)
{
    got = 0;
    room_filled_ = false;
    channel_->Feed(data, size);
    while (got < room) {
        size_t read = 0;
        const TqTls_Result state = channel_->Read(out + got, room - got, read);
        got += read;
        // Want_More ends the loop without failing; the bytes read so far stay counted in got.
        if (state == TqTls_Result::Want_More)
            break;
        if (state == TqTls_Result::Closed)
            return false;
        if (state == TqTls_Result::Failed) {
            reason = "TLS: " + channel_->Failure();
            return false;
        }
    }
    // Example: room 4096 and got 4096 sets Has_Pending. A zero room never counts as filled.
    room_filled_ = got == room && room > 0;
    return true;
}

bool TqServer_Tls::Encipher(const std::vector<asio::const_buffer>& buffers)
{
    for (const asio::const_buffer& buffer : buffers)
        if (!channel_->Write(buffer.data(), buffer.size()))
            return false;
    // Ciphertext reaches output_ only after every buffer is written; a failing write returns
    // before output_ changes.
    channel_->Take_Output(output_);
    return true;
}

std::string TqServer_Tls::Farewell()
{
    channel_->Shutdown();
    std::string bytes;
    channel_->Take_Output(bytes);
    return bytes;
}
