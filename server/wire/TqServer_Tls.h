#pragma once
// The TLS layer of one server connection. What the socket delivers is read into Raw() and handed
// to Take_In, which deciphers into the connection's input buffer as far as it has room (the rest
// waits in the channel, Has_Pending). Frames going out are enciphered together, with whatever the
// handshake still has to say, into one buffer that stays untouched until its write completes.

#include "net/TqTls_Channel.h"

#include <asio/buffer.hpp>

#include <memory>
#include <string>
#include <vector>

class TqServer_Tls {
public:
    explicit TqServer_Tls(std::unique_ptr<TqTls_Channel> channel);

    uint8_t* Raw() { return raw_.data(); }
    size_t Raw_Size() const { return raw_.size(); }

    // Feeds size bytes from the peer and deciphers up to room bytes to out (got). False when the
    // session ended (reason empty) or failed (reason says why).
    bool Take_In(const uint8_t* data, size_t size, uint8_t* out, size_t room, size_t& got, std::string& reason);
    // The last Take_In filled its room: more data may wait without another byte from the socket.
    bool Has_Pending() const { return room_filled_; }

    // Enciphers the buffers into Output(); false when the session failed.
    bool Encipher(const std::vector<asio::const_buffer>& buffers);
    bool Has_Output() const { return channel_->Has_Output(); }
    const std::string& Output() const { return output_; }
    void Written() { output_.clear(); }
    // The goodbye to send before the connection's end.
    std::string Farewell();
    const std::string& Failure() const { return channel_->Failure(); }

private:
    std::unique_ptr<TqTls_Channel> channel_;
    std::vector<uint8_t> raw_;
    std::string output_;
    bool room_filled_ = false;
};
